# shellcheck shell=bash
# What cmake/wine-run.sh and scripts/wine-prefix.sh read of a Windows build tree, sourced by both.

# qz_wine_arch BUILD_DIR: the kind of wine prefix the tree's programs need, win32 or win64 (QZ_WINEARCH in its
# cache, cmake/MingwRuntime.cmake); nothing for a tree without it.
qz_wine_arch() {
    sed -n 's/^QZ_WINEARCH:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true
}
