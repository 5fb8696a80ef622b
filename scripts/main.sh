#!/usr/bin/env bash
# The main job: installs what is needed, builds the zunta tool on every target, and runs it on an embedded
# default that needs nothing from the user: the tool's own library file and a handful of wine's module files,
# a digest and a scramble round trip, a short packet-queue run, and a picture of the demo page in tools/demo;
# then the same window-free commands through the 32- and 64-bit zunta.exe under wine. The picture's path is
# the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset linux >/dev/null
cmake --build --preset linux --target zunta
for preset in windows-i686 windows-x64; do
    cmake --preset $preset >/dev/null
    cmake --build --preset $preset --target zunta
    scripts/wine-prefix.sh build/$preset
done

wine_modules=/usr/lib/i386-linux-gnu/wine/i386-windows
modules=()
for name in kernel32.dll user32.dll version.dll comctl32.dll msvcrt.dll; do
    [ -f "$wine_modules/$name" ] && modules+=("$wine_modules/$name")
done
packets=$'1 deal north\n2 deal east\n3 deal south\n4 deal west\n5 bid one club\n6 pass\n7 bid two hearts\n8 pass\n9 pass\n10 pass\n11 lead the king of spades\n12 play'

# Shows each command as a user would type it; a command that fails shows its status and the job goes on.
show() {
    echo "\$ $*"
    "$@" || echo "(exit status $?)"
}

# One target's window-free commands. $1: how to run the tool; $2: the library file; $3: a prefix for paths.
window_free() {
    local -a zunta
    read -r -a zunta <<<"$1"
    local library=$2 prefix=$3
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

echo
echo "== Linux: build/linux/bin/zunta"
window_free build/linux/bin/zunta build/linux/lib/libQuorvel_Zunta.so ""
picture=$PWD/build/linux/zunta-demo.png
display=()
[ -n "${DISPLAY:-}" ] || display=(xvfb-run -a)
show "${display[@]}" build/linux/bin/zunta browse --title tools/demo/index.html
show "${display[@]}" build/linux/bin/zunta browse --screenshot "$picture" --size 1024x640 tools/demo/index.html

for preset in windows-i686 windows-x64; do
    echo
    echo "== Windows under wine: build/$preset/bin/zunta.exe"
    window_free "cmake/wine-run.sh build/$preset/bin/zunta.exe" build/$preset/bin/Quorvel_Zunta.dll "Z:"
    show cmake/wine-run.sh build/$preset/bin/zunta.exe browse --screenshot shot.png tools/demo/index.html
done

echo
echo "Picture of the demo page: $picture"
