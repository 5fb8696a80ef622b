#!/usr/bin/env bash
# Runs a Windows program under wine with a prefix kept inside the build tree that the program lives in.
# The prefix is made once (scripts/wine-prefix.sh prepares it before ctest starts, so parallel tests never race on it).
set -e
exe=$1
shift
dir=$(cd "$(dirname "$exe")" && pwd)
build=$dir
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ "$build" = / ] && build=$dir
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$exe" "$@"
