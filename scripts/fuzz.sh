#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each one for FUZZ_SECONDS (default 30) from its seed corpus.
# Any crash, leak or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
# The fuzz workflow configures and builds (CMakePresets.json); it takes no -j, the build runs as many jobs as
# CMAKE_BUILD_PARALLEL_LEVEL says, one per processor unless the caller set it.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake --workflow --preset fuzz
shopt -s nullglob
targets=(build/fuzz/bin/*_fuzzer)
if [ ${#targets[@]} -eq 0 ]; then
    echo "fuzz: the build made no targets"
    exit 1
fi
for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=build/fuzz/corpus-run/$name
    mkdir -p "$work"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds=("fuzz/corpus/$name")
    log=build/fuzz/$name.log
    echo "== fuzz: $name for ${seconds}s"
    # Crash, leak and time-out inputs go beside the run's corpus, not into the source tree.
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" "$work" \
        "${seeds[@]}" >"$log" 2>&1; then
        cat "$log"
        echo "fuzz: $name FAILED (the input that failed is in $work)"
        exit 1
    fi
    tail -12 "$log"
done
