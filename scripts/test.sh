#!/usr/bin/env bash
# Builds and runs every test: Linux (Release), Linux under AddressSanitizer + UndefinedBehaviorSanitizer,
# Linux under ThreadSanitizer, the 32- and 64-bit Windows DLLs under wine (each with its packages), Linux on
# 64-bit ARM under qemu-user (with its packages), the API reference (doxygen, warnings as errors), a check of
# the sources' format, and a short run of every fuzz target.
#   Usage: scripts/test.sh [TARGET...]   (presets, or docs, format, fuzz; no name: all of them)
# Exits non-zero if any of them fails; every configuration runs even when an earlier one failed.
set -uo pipefail
cd "$(dirname "$0")/.."
all=(linux linux-asan linux-tsan windows-i686 windows-x64 linux-arm64 docs format fuzz)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
    [[ " ${all[*]} " == *" $target "* ]] || {
        echo "test: unknown target '$target' (one of: ${all[*]})" >&2
        exit 2
    }
done
scripts/setup.sh "${targets[@]}" || exit 1

jobs=$(nproc)
status=0
summary=()

run_preset() {
    local preset=$1
    echo "== $preset: build"
    if ! cmake --preset "$preset" >/dev/null || ! cmake --build --preset "$preset" -j "$jobs"; then
        summary+=("$preset: BUILD FAILED")
        status=1
        return
    fi
    if [[ $preset == windows-* ]]; then
        scripts/wine-prefix.sh "build/$preset"
    fi
    echo "== $preset: test"
    # Window tests need a display; xvfb-run gives each configuration its own. The arm64 build makes no
    # window (cmake/TargetSources.cmake).
    local display=(xvfb-run -a)
    [ "$preset" != linux-arm64 ] || display=()
    if "${display[@]}" ctest --preset "$preset" -j "$jobs"; then
        summary+=("$preset: passed")
    else
        summary+=("$preset: FAILED")
        status=1
    fi
}

wanted() { [[ " ${targets[*]} " == *" $1 "* ]]; }

for preset in linux linux-asan linux-tsan windows-i686 windows-x64 linux-arm64; do
    if wanted "$preset"; then
        run_preset "$preset"
    fi
done

if wanted docs; then
    echo "== docs"
    # The API reference of the public headers and the guide, from the linux tree: any doxygen warning fails it.
    if { [ -f build/linux/CMakeCache.txt ] || cmake --preset linux >/dev/null; } &&
        cmake --build --preset linux --target docs; then
        summary+=("docs: clean")
    else
        summary+=("docs: FAILED (doxygen's warnings above)")
        status=1
    fi
fi

if wanted format; then
    echo "== format"
    # Every C++ source follows the project's .clang-format.
    if find . -path ./build -prune -o -path ./.git -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
        xargs -0 clang-format --dry-run --Werror; then
        summary+=("format: clean")
    else
        summary+=("format: NOT CLEAN (run clang-format -i on the files above)")
        status=1
    fi
fi

if wanted fuzz && [ -x scripts/fuzz.sh ]; then
    echo "== fuzz"
    if scripts/fuzz.sh; then summary+=("fuzz: passed"); else summary+=("fuzz: FAILED"); status=1; fi
fi

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
exit $status
