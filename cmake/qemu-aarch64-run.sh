#!/bin/sh
# Runs a program of the 64-bit ARM cross root (Debian's cross packages under /usr/aarch64-linux-gnu) under
# qemu-user, which takes the target's loader and libraries from the root (-L), with no binfmt registration.
#
# The root's own C library goes first on the program's library path. The loader also searches the multiarch
# folders (/lib/aarch64-linux-gnu), and qemu-user opens the build machine's file wherever the root has none:
# with Debian's libc6:arm64 installed, the root's loader would take that C library, another build, and every
# threaded program would spin in pthread_create. The caller's LD_LIBRARY_PATH (a scratch root's libraries)
# follows the root's; qemu, a program of the build machine, runs without it.
set -e
root=/usr/aarch64-linux-gnu
case ":${LD_LIBRARY_PATH-}:" in
::) path=$root/lib ;;
":$root/lib:"*) path=$LD_LIBRARY_PATH ;; # a program of the root starting another through this script
*) path=$root/lib:$LD_LIBRARY_PATH ;;
esac
exec env -u LD_LIBRARY_PATH qemu-aarch64 -L "$root" -E "LD_LIBRARY_PATH=$path" "$@"
