#!/usr/bin/env bash
# The main job: installs what is needed, builds the zunta tool on every target, and runs it on an embedded
# default that needs nothing from the user: the tool's own library file and a handful of real module files
# (wine's where the target has the wine reference, else the build's version fixtures), a digest and a scramble
# round trip, a short packet-queue run, and a picture of the demo page in tools/demo; then the same
# window-free commands through the 32- and 64-bit zunta.exe under wine and the arm64 zunta under qemu-user.
# Then the sample host (examples/card_table) on every target: the stand-in for the platform checks the
# version of each module file (refusing the build's too-old and version-less fixtures), loads the card-table
# module by file name and plays a fixed round of hands. Its reports end the job, one a target.
#   Usage: scripts/main.sh [TARGET...]   (the tool targets of scripts/targets.sh; no name: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${qz_tool_targets[@]}")
for target in "${targets[@]}"; do
    if [[ " ${qz_tool_targets[*]} " != *" $target "* ]]; then
        known=$(printf ', %s' "${qz_tool_targets[@]}")
        echo "main: unknown target '$target' (${known:2})" >&2
        exit 2
    fi
done
scripts/setup.sh "${targets[@]}"

for preset in "${targets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" --target zunta fileinfo_fixtures card_platform CardTable
    if [[ $preset == windows-* ]]; then
        scripts/wine-prefix.sh "build/$preset"
    fi
done

packets=$'1 deal north\n2 deal east\n3 deal south\n4 deal west\n5 bid one club\n6 pass\n7 bid two hearts\n8 pass\n9 pass\n10 pass\n11 lead the king of spades\n12 play'

# Shows each command as a user would type it; a command that fails shows its status and the job goes on.
show() {
    echo "\$ $*"
    "$@" || echo "(exit status $?)"
}

# The real modules a tree's tool is shown on (cmake/Targets.cmake, QZ_SAMPLE_MODULES): a handful of
# wine's, or of the tree's version fixtures.
sample_modules() {
    local folder
    folder=$(sed -n 's/^QZ_SAMPLE_MODULES:INTERNAL=//p' "build/$1/CMakeCache.txt")
    for name in kernel32.dll user32.dll version.dll comctl32.dll msvcrt.dll full.dll full64.dll languages.dll \
        nonascii.dll severaltables.dll; do
        [ -f "$folder/$name" ] && echo "$folder/$name"
    done
    return 0
}

# One target's window-free commands. $1: the preset; $2: how to run the tool; $3: the library file; $4: a
# prefix for paths.
window_free() {
    local -a zunta modules
    read -r -a zunta <<<"$2"
    local library=$3 prefix=$4
    mapfile -t modules < <(sample_modules "$1")
    show "${zunta[@]}" --version
    show "${zunta[@]}" verinfo "$library"
    if [ ${#modules[@]} -gt 0 ]; then
        show "${zunta[@]}" verinfo "$prefix${modules[0]}"
        local -a prefixed=()
        for m in "${modules[@]}"; do prefixed+=("$prefix$m"); done
        show "${zunta[@]}" verinfo --json "${prefixed[@]}"
    fi
    show "${zunta[@]}" md5 "The quick brown fox jumps over the lazy dog" ""
    echo "\$ ${zunta[*]} xor encode 'Quorvel_Zunta' 'four hearts' | ${zunta[*]} xor decode"
    local scrambled
    scrambled=$("${zunta[@]}" xor encode "Quorvel_Zunta" "four hearts")
    printf '%s\n' "$scrambled"
    printf '%s\n' "$scrambled" | "${zunta[@]}" xor decode
    echo "\$ printf '1 deal north\\n2 deal east\\n...' | ${zunta[*]} queue --drain-every 3"
    printf '%s\n' "$packets" | "${zunta[@]}" queue --drain-every 3
}

picture=
for preset in "${targets[@]}"; do
    echo
    case $preset in
    linux)
        echo "== Linux: build/linux/bin/zunta"
        window_free linux build/linux/bin/zunta build/linux/lib/libQuorvel_Zunta.so ""
        picture=$PWD/build/linux/zunta-demo.png
        display=()
        [ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)
        show "${display[@]}" build/linux/bin/zunta browse --title tools/demo/index.html
        show "${display[@]}" build/linux/bin/zunta browse --screenshot "$picture" --size 1024x640 \
            tools/demo/index.html
        ;;
    windows-*)
        echo "== Windows under wine: build/$preset/bin/zunta.exe"
        window_free "$preset" "cmake/wine-run.sh build/$preset/bin/zunta.exe" \
            "build/$preset/bin/Quorvel_Zunta.dll" "Z:"
        show cmake/wine-run.sh "build/$preset/bin/zunta.exe" browse --screenshot shot.png tools/demo/index.html
        ;;
    linux-arm64)
        echo "== Linux on 64-bit ARM under qemu-user: build/linux-arm64/bin/zunta"
        window_free linux-arm64 "cmake/qemu-aarch64-run.sh build/linux-arm64/bin/zunta" \
            build/linux-arm64/lib/libQuorvel_Zunta.so ""
        # Built without the window back end: the picture is refused with the reason.
        show cmake/qemu-aarch64-run.sh build/linux-arm64/bin/zunta browse --screenshot shot.png \
            tools/demo/index.html
        ;;
    esac
done

if [ -n "$picture" ]; then
    echo
    echo "Picture of the demo page: $picture"
fi

# The sample host on one target. $1: the preset; $2: how to run a program of the target; $3: the module
# file; $4: a prefix for paths. The lobby needs a display where the target makes windows.
sample_host() {
    local -a run
    read -r -a run <<<"$2"
    local fixtures=$4$PWD/build/$1/fileinfo/fixtures
    local -a display=()
    [ "$1" = linux-arm64 ] || [ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)
    local output status=0
    output=$("${display[@]}" "${run[@]}" "$fixtures/full.dll" "$fixtures/noversion.dll" "$4$PWD/$3" 2>&1) ||
        status=$?
    # What wine's processes say when the display goes away at the end is not the host's.
    printf '%s\n' "$output" | grep -v '^X connection to .* broken' || true
    [ $status = 0 ] || echo "(exit status $status)"
}

reports=()
for preset in "${targets[@]}"; do
    case $preset in
    linux) report=$(sample_host linux build/linux/bin/card_platform build/linux/lib/CardTable.so "") ;;
    windows-*)
        report=$(sample_host "$preset" "cmake/wine-run.sh build/$preset/bin/card_platform.exe" \
            "build/$preset/bin/CardTable.dll" "Z:")
        ;;
    linux-arm64)
        report=$(sample_host linux-arm64 "cmake/qemu-aarch64-run.sh build/linux-arm64/bin/card_platform" \
            build/linux-arm64/lib/CardTable.so "")
        ;;
    esac
    reports+=("== Sample host on $preset"$'\n'"$report")
done
echo
printf '%s\n\n' "${reports[@]}"
