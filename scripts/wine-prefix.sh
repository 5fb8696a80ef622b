#!/usr/bin/env bash
# Prepares the wine prefix of a Windows build tree once, before tests run in parallel in it.
# Usage: scripts/wine-prefix.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
export WINEPREFIX=$build/wineprefix WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
fi
