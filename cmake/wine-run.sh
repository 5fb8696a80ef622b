#!/usr/bin/env bash
# Runs a Windows program under wine with a prefix kept inside the build tree that the program lives in.
# The prefix is made once (scripts/wine-prefix.sh prepares it before ctest starts, so parallel tests never race on it).
set -e
exe=$1
shift
# The build tree is the one the program lives in, or QZ_BUILD_TREE for a program built elsewhere (a host
# built against an unpacked package) that runs in that tree's prefix.
build=${QZ_BUILD_TREE:-}
if [ -z "$build" ]; then
    dir=$(cd "$(dirname "$exe")" && pwd)
    build=$dir
    while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
    [ "$build" = / ] && build=$dir
fi
export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The loader of the tree's architecture. Debian's `wine` is a script that starts the 32-bit loader whenever
# wine32 is installed; that loader hands a 64-bit program on to the 64-bit one (/usr/lib/wine/wine64, not on
# PATH), a second start that costs each program about 0.15 s. QZ_WINE overrides the choice.
. "$(dirname "$0")/wine-tree.sh"
arch=$(qz_wine_arch "$build")
wine=${QZ_WINE:-}
if [ -z "$wine" ] && [ "$arch" = win64 ]; then
    for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine=$candidate
            break
        fi
    done
fi
exec "${wine:-wine}" "$exe" "$@"
