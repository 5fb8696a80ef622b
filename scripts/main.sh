#!/usr/bin/env bash
# The main job: installs what is needed, builds both targets, and runs the example host on each
# (natively on Linux, under wine on Windows).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset linux >/dev/null
cmake --build --preset linux --target queue_host
cmake --preset windows-i686 >/dev/null
cmake --build --preset windows-i686 --target queue_host
scripts/wine-prefix.sh build/windows-i686

echo "== Linux: example host"
build/linux/bin/queue_host
echo "== Windows (wine): example host"
cmake/wine-run.sh build/windows-i686/bin/queue_host.exe
