#!/usr/bin/env bash
# Builds and runs every test: Linux (Release), Linux built with clang and libc++ (but the long tests, label
# soak, which the Release build runs), Linux under AddressSanitizer + UndefinedBehaviorSanitizer,
# Linux under ThreadSanitizer, the 32- and 64-bit Windows DLLs under wine (each with its packages), Linux on
# 64-bit ARM under qemu-user (with its packages), the API reference (doxygen, warnings as errors), a check of
# the sources' format, and a short run of every fuzz target.
#   Usage: scripts/test.sh [TARGET...]   (presets, or docs, format, fuzz; no name: all of them)
# Each preset's configure, build and test is its workflow (`cmake --workflow --preset NAME`, CMakePresets.json).
# Exits non-zero if any of them fails; every configuration runs even when an earlier one failed.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/targets.sh
all=("${qz_presets[@]}" "${qz_checks[@]}")
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")
for target in "${targets[@]}"; do
    [[ " ${all[*]} " == *" $target "* ]] || {
        echo "test: unknown target '$target' (one of: ${all[*]})" >&2
        exit 2
    }
done
scripts/setup.sh "${targets[@]}" || exit 1

# Every tree of a whole run together takes about 8 GiB (the Windows trees' wine prefixes included). With the
# disk short, builds fail midway with errors that do not say why: say it first.
free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "${free_kib:-0}" -lt $((8 * 1024 * 1024)) ]; then
    echo "test: only $((free_kib / 1024 / 1024)) GiB free on this disk; a whole run needs about 8 GiB" >&2
fi

# The workflows take no -j: their builds and tests run as many jobs as CMAKE_BUILD_PARALLEL_LEVEL and
# CTEST_PARALLEL_LEVEL say (the presets set none), one per processor unless the caller set them.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
status=0
summary=()
log_dir=$(mktemp -d)
trap 'rm -rf "$log_dir"' EXIT

# One target's workflow (CMakePresets.json): configure, build and test. A Windows tree's test step makes the
# tree's wine prefix before any test starts (CTEST_CUSTOM_PRE_TEST, cmake/Testing.cmake), so nothing runs
# between the build and the tests here. Window tests need a display: xvfb-run gives each configuration its
# own, around the whole workflow since the test step runs inside it; the arm64 build makes no window
# (cmake/Targets.cmake). The step that failed is the last one the workflow announced. The workflow exits
# 0 when its ctest is killed by a signal, so the test step has passed only when ctest's own summary says so.
run_preset() {
    local preset=$1 log=$log_dir/$1.log
    local display=(xvfb-run -a)
    [ "$preset" != linux-arm64 ] || display=()
    echo "== $preset: workflow (configure, build, test)"
    if "${display[@]}" cmake --workflow --preset "$preset" 2>&1 | tee "$log" &&
        grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$log"; then
        summary+=("$preset: passed")
        return
    fi
    status=1
    if ! grep -Eq '^Executing workflow step [0-9]+ of [0-9]+: test preset' "$log"; then
        summary+=("$preset: BUILD FAILED")
    elif grep -Eq '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+$' "$log"; then
        summary+=("$preset: FAILED")
    else
        summary+=("$preset: FAILED (the test step did not finish: ctest gave no summary)")
    fi
}

wanted() { [[ " ${targets[*]} " == *" $1 "* ]]; }

for preset in "${qz_presets[@]}"; do
    if wanted "$preset"; then
        run_preset "$preset"
    fi
done

if wanted docs; then
    echo "== docs"
    # The API reference of the public headers and the guide, from the linux tree: any doxygen warning fails it.
    if cmake --workflow --preset docs; then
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
