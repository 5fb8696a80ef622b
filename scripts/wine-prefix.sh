#!/usr/bin/env bash
# Prepares the wine prefix of a Windows build tree once, before tests run in parallel in it.
# Usage: scripts/wine-prefix.sh BUILD_DIR
# A prefix is 32-bit when it was made while only 32-bit wine was installed, and a 32-bit prefix refuses 64-bit
# programs ("Bad EXE format"): a tree of 64-bit programs (QZ_WINEARCH win64 in its cache) with such a prefix
# gets a new one. A prefix made with 64-bit wine installed runs both kinds.
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
. "$(dirname "$0")/../cmake/wine-tree.sh"
arch=$(qz_wine_arch "$build")
if [ "$arch" = win64 ] && [ -f "$WINEPREFIX/system.reg" ] && grep -qx '#arch=win32' "$WINEPREFIX/system.reg"; then
    echo "wine-prefix: $WINEPREFIX is a 32-bit prefix; making a new one for 64-bit programs" >&2
    wineserver -w
    rm -rf "$WINEPREFIX"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    if [ "$arch" = win64 ]; then
        export WINEARCH=win64
    fi
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
if [ "$arch" = win64 ] && ! grep -qx '#arch=win64' "$WINEPREFIX/system.reg"; then
    echo "wine-prefix: could not make a 64-bit prefix in $WINEPREFIX (is wine64 installed?)" >&2
    exit 1
fi
