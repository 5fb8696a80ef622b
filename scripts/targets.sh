# shellcheck shell=bash disable=SC2034
# The targets that the scripts take, said once; sourced by setup.sh, test.sh, main.sh and soak.sh.
# The presets that build and test the library (CMakePresets.json), in the order scripts/test.sh runs them:
qz_presets=(linux linux-clang linux-asan linux-tsan windows-i686 windows-x64 linux-arm64)
# The checks beside them: the API reference, the sources' format, and a short run of every fuzz target:
qz_checks=(docs format fuzz)
# The targets that the main job shows the tool and the sample host on, one for each system and processor:
qz_tool_targets=(linux windows-i686 windows-x64 linux-arm64)
