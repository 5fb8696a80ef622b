#!/usr/bin/env bash
# Installs what the project needs on Debian 12, as root, idempotently: the Linux tool chain and libraries,
# the mingw-w64 cross compilers (32- and 64-bit), wine (32-bit from the i386 architecture, and 64-bit), Xvfb
# and WebKitGTK for the web view, the header-only argument parser and JSON writer of the zunta tool, the peers
# the tests and benchmarks compare against, matplotlib for the pictures of the benchmarks' results, and the
# Debian tools that the package tests run (dpkg-shlibdeps, lintian).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config python3 git clang llvm libclang-rt-14-dev clang-format
    googletest libgtest-dev libgmock-dev libbenchmark-dev libssl-dev
    g++-mingw-w64-i686-posix binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    wine wine32:i386 wine64
    xvfb xauth libgtk-3-dev libwebkit2gtk-4.1-dev
    python3-pefile python3-matplotlib libabsl-dev libconcurrentqueue-dev
    libcli11-dev nlohmann-json3-dev
    doxygen
    dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
