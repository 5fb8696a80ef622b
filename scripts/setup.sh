#!/usr/bin/env bash
# Installs what the project needs on Debian 12, as root, idempotently, for the targets named (the presets and
# the checks of scripts/targets.sh: `docs` and `format` for the API reference and the format check, `fuzz`
# for the fuzz targets; no name: all of them).
#   Usage: scripts/setup.sh [TARGET...]
# Every target gets the build tools (Debian 12's CMake 3.25 runs the presets' workflows), GoogleTest both
# prebuilt (the native builds link it) and as sources (the cross builds and the libc++ build build it in the
# tree, cmake/Testing.cmake), the header-only argument parser and JSON writer of the zunta tool (found through
# their CMake packages), the mingw resource compiler and linkers and llvm's resource converter (the version
# fixtures are PE files on every target) and the Debian tools that the package tests run (dpkg-shlibdeps,
# lintian).
# Then each target its own: the native Linux targets GTK 3, WebKitGTK, Xvfb, the peers of the tests and
# benchmarks, matplotlib for the pictures of the benchmarks' results, and a 32-bit wine with the i686
# compiler (the reference the version calls are checked against); linux and linux-clang clang with libc++
# besides (the linux-clang tree's compiler, and in both trees the second compiler of the installed headers'
# test); the Windows targets their mingw compiler, wine and groff (the zip's manual as text); the arm64
# target its cross compiler and qemu-user, and no wine. The i386 architecture is added only when a target
# needs the 32-bit wine.
# The native Linux targets also get the de_DE.UTF-8 locale, which the window tests run a host in to show that
# a window leaves the host's locale as it was.
set -euo pipefail

common=(
    build-essential cmake ninja-build pkg-config python3 git
    googletest libgtest-dev libgmock-dev
    binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 llvm
    libcli11-dev nlohmann-json3-dev
    dpkg-dev file lintian
)
wine_reference=(wine wine32:i386 g++-mingw-w64-i686-posix)
linux_native=(
    libbenchmark-dev libssl-dev xvfb xauth libgtk-3-dev libwebkit2gtk-4.1-dev
    python3-pefile python3-matplotlib libabsl-dev libconcurrentqueue-dev
    "${wine_reference[@]}"
)
clang_libcxx=(clang libc++-dev libc++abi-dev)

packages=("${common[@]}")
host_locale=
. "$(dirname "$0")/targets.sh"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${qz_presets[@]}" "${qz_checks[@]}")
for target in "${targets[@]}"; do
    case $target in
    linux | linux-clang)
        packages+=("${linux_native[@]}" "${clang_libcxx[@]}" locales)
        host_locale=de_DE.UTF-8
        ;;
    linux-asan | linux-tsan)
        packages+=("${linux_native[@]}" locales libclang-rt-14-dev)
        host_locale=de_DE.UTF-8
        ;;
    windows-i686) packages+=(g++-mingw-w64-i686-posix wine wine32:i386 xvfb xauth groff-base) ;;
    windows-x64) packages+=(g++-mingw-w64-x86-64-posix wine wine64 xvfb xauth groff-base) ;;
    linux-arm64) packages+=(g++-aarch64-linux-gnu qemu-user) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    docs) packages+=("${linux_native[@]}" doxygen) ;; # the reference is built from the linux tree
    format) packages+=(clang-format) ;;
    *)
        echo "setup: unknown target '$target'" >&2
        exit 2
        ;;
    esac
done

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo

missing=()
for p in "${packages[@]}"; do
    [[ " ${missing[*]} " == *" $p "* ]] && continue
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        $SUDO dpkg --add-architecture i386
    fi
    echo "setup: installing ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A locale is generated once it is enabled in /etc/locale.gen, which keeps it through later runs of locale-gen.
if [ -n "$host_locale" ] && ! locale -a 2>/dev/null | grep -qix "${host_locale/UTF-8/utf8}"; then
    echo "setup: generating the locale $host_locale"
    if ! grep -qx "$host_locale UTF-8" /etc/locale.gen; then
        echo "$host_locale UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen >/dev/null
fi
