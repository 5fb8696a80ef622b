#!/usr/bin/env bash
# Builds the sample host for one target and runs its soak for a time, writing its samples to a CSV file;
# bench/plot_soak.py draws them. The report ends with "passed" or with what was lost or what grew.
#   Usage: scripts/soak.sh TARGET SECONDS [SAMPLES.csv] [card_platform options...]
#   (TARGET: one of the presets in scripts/targets.sh)
# For example the hour on Linux and the ten minutes under wine:
#   scripts/soak.sh linux 3600 soak-linux.csv
#   scripts/soak.sh windows-i686 600 soak-wine.csv
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || {
    echo "usage: scripts/soak.sh TARGET SECONDS [SAMPLES.csv] [card_platform options...]" >&2
    exit 2
}
preset=$1 seconds=$2
shift 2
samples=()
if [ $# -gt 0 ] && [[ $1 != --* ]]; then
    samples=(--samples "$(realpath -m "$1")")
    shift
fi
. scripts/targets.sh
if [[ " ${qz_presets[*]} " != *" $preset "* ]]; then
    echo "soak: unknown target '$preset'" >&2
    exit 2
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target card_platform CardTable fileinfo_fixtures >/dev/null
fixtures=$PWD/build/$preset/fileinfo/fixtures
display=()
[ "$preset" = linux-arm64 ] || [ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)
case $preset in
windows-*)
    scripts/wine-prefix.sh "build/$preset"
    [ ${#samples[@]} -eq 0 ] || samples[1]=Z:${samples[1]}
    exec "${display[@]}" cmake/wine-run.sh "build/$preset/bin/card_platform.exe" --seconds "$seconds" \
        "${samples[@]}" "$@" "Z:$fixtures/full.dll" "Z:$fixtures/noversion.dll" "Z:$PWD/build/$preset/bin/CardTable.dll"
    ;;
linux-arm64)
    exec cmake/qemu-aarch64-run.sh "build/$preset/bin/card_platform" --seconds "$seconds" \
        "${samples[@]}" "$@" "$fixtures/full.dll" "$fixtures/noversion.dll" "build/$preset/lib/CardTable.so"
    ;;
*)
    exec "${display[@]}" "build/$preset/bin/card_platform" --seconds "$seconds" "${samples[@]}" "$@" \
        "$fixtures/full.dll" "$fixtures/noversion.dll" "build/$preset/lib/CardTable.so"
    ;;
esac
