#!/usr/bin/env bash
# Builds and runs every test: Linux (Release), Linux under AddressSanitizer + UndefinedBehaviorSanitizer,
# Linux under ThreadSanitizer, the 32- and 64-bit Windows DLLs under wine (each with its packages), the API
# reference (doxygen, warnings as errors), a check of the sources' format, and a short run of every fuzz target.
# Exits non-zero if any of them fails; every configuration runs even when an earlier one failed.
set -uo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh || exit 1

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
    # Window tests need a display; xvfb-run gives each configuration its own.
    if xvfb-run -a ctest --preset "$preset" -j "$jobs"; then
        summary+=("$preset: passed")
    else
        summary+=("$preset: FAILED")
        status=1
    fi
}

for preset in linux linux-asan linux-tsan windows-i686 windows-x64; do
    run_preset "$preset"
done

echo "== docs"
# The API reference of the public headers and the guide, from the linux tree: any doxygen warning fails it.
if cmake --build --preset linux --target docs; then
    summary+=("docs: clean")
else
    summary+=("docs: FAILED (doxygen's warnings above, or no linux tree)")
    status=1
fi

echo "== format"
# Every C++ source follows the project's .clang-format.
if find . -path ./build -prune -o -path ./.git -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror; then
    summary+=("format: clean")
else
    summary+=("format: NOT CLEAN (run clang-format -i on the files above)")
    status=1
fi

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz"
    if scripts/fuzz.sh; then summary+=("fuzz: passed"); else summary+=("fuzz: FAILED"); status=1; fi
fi

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
exit $status
