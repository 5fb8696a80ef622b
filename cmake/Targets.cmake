# What differs between the target systems: each target states a few facts in a short block, the rest follows
# from them below, and each folder's CMakeLists.txt picks its own per-target files from these facts (and a
# file's suffix: `_win32` under WIN32, `_gtk` under the GTK back end). A new target is one more block
# (platform/PORTING.md lists what it states).
#
# The facts a target states:
#   QZ_OWN_PLATFORM_LAYER      the Win32 names come from the project's own layer (Quorvel_Zunta_platform is a
#                              shared library of platform/layer/), not from the system's libraries
#   QZ_WINDOW_BACKEND          the class library's windows and browser control: win32 (the system's windows,
#                              its browser control hosted through OLE), gtk (GTK 3 and WebKitGTK in a module
#                              loaded at run time) or none (every window call fails cleanly)
#   QZ_UNIX_INSTALL            the binaries are laid out, versioned and packaged as on Unix (below); else every
#                              binary lies in one folder, the Windows way, and the packages are one zip
#   QZ_TEST_PATH_PREFIX        what the tests put before a path of the build machine for a program of the target
#                              to open it (under wine, drive Z:)
#   QZ_TEST_PROGRAM_LAUNCHER   the command before a program of the target that a test starts (a test of the
#                              tool, a death test's fresh process): empty where the system starts it itself
# A cross build's tests run under CMAKE_CROSSCOMPILING_EMULATOR (its toolchain file's); a native build's tests
# may link the build machine's libraries (OpenSSL, cairo).
#
# What follows from them:
#   QZ_MAKES_WINDOWS           the class library makes windows: the window tests run; without it they are
#                              replaced by the check that every window call fails cleanly
#   QZ_MODULE_FOLDER           the folder, under the library folder, of the modules loaded by file name (the
#                              class library's window back end, the tool's picture module), in the build tree
#                              and installed alike; its name carries the major version, so the modules of two
#                              majors can be installed side by side, as their libraries can
#   QZ_PACKAGE_KIND            what `cpack` makes (cmake/Packaging.cmake): deb (the Debian packages) or zip
#   QZ_TEST_MODULE_LOAD_NAME   how a test loads the module, as a host of the target does
#   QZ_WINE_REFERENCE          a 32-bit wine is installed for this target (scripts/setup.sh): its modules in
#                              QZ_WINE_MODULES are the corpus of real PE files that the version tests mutate,
#                              and on Linux the layer's version calls are checked against a Windows build of the
#                              same dumper run under it. Without it the corpus is the build's own fixtures.
#   QZ_WINE_MODULES            the folder of wine's 32-bit modules (QZ_WINE_REFERENCE)
#   QZ_DEB_ARCHITECTURE        Debian's name of the target's processor (the packages and their checks)
#   QZ_SAMPLE_MODULES          (cached) the folder of real modules that scripts/main.sh shows the tool on

if(WIN32)
    # 32-bit or 64-bit Windows, built with mingw-w64 (cmake/toolchain-*-mingw.cmake) and tested under wine.
    enable_language(RC)
    set(CMAKE_SHARED_LIBRARY_PREFIX "")
    include(cmake/MingwRuntime.cmake)

    set(QZ_OWN_PLATFORM_LAYER OFF)
    set(QZ_WINDOW_BACKEND win32)
    set(QZ_UNIX_INSTALL OFF)
    set(QZ_TEST_PATH_PREFIX "Z:") # wine reaches the host's files through drive Z:
    set(QZ_TEST_PROGRAM_LAUNCHER) # wine starts Windows programs itself

elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Linux with glibc: the project's own layer (futexes, dlinfo, the ELF section of the version resource), the
    # windows over GTK 3 and WebKitGTK. Built natively on x86-64, or cross-built for another processor
    # (cmake/toolchain-aarch64-linux-gnu.cmake) and tested under qemu-user.
    set(QZ_OWN_PLATFORM_LAYER ON)
    set(QZ_UNIX_INSTALL ON)
    set(QZ_TEST_PATH_PREFIX "") # qemu-user opens the host's paths as they are
    if(CMAKE_CROSSCOMPILING)
        # No window back end: the target's GTK and WebKitGTK are not in the cross root, and WebKitGTK's web
        # process, a program of the target that the library starts, cannot be started under qemu-user without
        # a binfmt registration.
        set(QZ_WINDOW_BACKEND none)
        # Without a binfmt registration the system cannot start a program of another processor: a test
        # starts it through the emulator, as ctest does.
        set(QZ_TEST_PROGRAM_LAUNCHER ${CMAKE_CROSSCOMPILING_EMULATOR})
    else()
        set(QZ_WINDOW_BACKEND gtk)
        set(QZ_TEST_PROGRAM_LAUNCHER)
    endif()

else()
    message(FATAL_ERROR "No port of Quorvel_Zunta to ${CMAKE_SYSTEM_NAME}: see platform/PORTING.md for what a "
                        "new target states, and cmake/Targets.cmake for where it goes.")
endif()

if(NOT QZ_WINDOW_BACKEND MATCHES "^(win32|gtk|none)$")
    message(FATAL_ERROR "QZ_WINDOW_BACKEND is '${QZ_WINDOW_BACKEND}': win32, gtk or none")
endif()
if(QZ_WINDOW_BACKEND STREQUAL "none")
    set(QZ_MAKES_WINDOWS OFF)
else()
    set(QZ_MAKES_WINDOWS ON)
endif()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
if(QZ_UNIX_INSTALL)
    # Programs in bin, libraries in lib, found through their RPATH; the shared libraries carry the project's
    # version and a SONAME of its major (cmake/Libraries.cmake); the tool's manual page is installed.
    set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    set(CMAKE_BUILD_RPATH ${CMAKE_BINARY_DIR}/lib)
    set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
    set(QZ_MODULE_FOLDER Quorvel_Zunta${PROJECT_VERSION_MAJOR})
    set(QZ_PACKAGE_KIND deb)
    set(QZ_TEST_MODULE_LOAD_NAME "$<TARGET_FILE:Quorvel_Zunta>")
else()
    # Every binary lands in one folder, beside the mingw runtime DLLs, so wine finds them all; a host loads the
    # DLL by name, from beside it.
    set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set(QZ_MODULE_FOLDER)
    set(QZ_PACKAGE_KIND zip)
    set(QZ_TEST_MODULE_LOAD_NAME "$<TARGET_FILE_NAME:Quorvel_Zunta>")
endif()

# The wine reference comes with the tests that run under wine, and with those that run on the build machine,
# where scripts/setup.sh installs it beside the native Linux targets' packages.
if(WIN32 OR NOT CMAKE_CROSSCOMPILING)
    set(QZ_WINE_REFERENCE ON)
else()
    set(QZ_WINE_REFERENCE OFF)
endif()

# The processor, as Debian names it, and wine's 32-bit modules: the one place of the build files (beside the
# toolchain files) that names processors.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(QZ_DEB_ARCHITECTURE amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
    set(QZ_DEB_ARCHITECTURE arm64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
    set(QZ_DEB_ARCHITECTURE i386)
else()
    set(QZ_DEB_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
endif()
set(QZ_WINE_MODULES /usr/lib/i386-linux-gnu/wine/i386-windows)
# The real modules that scripts/main.sh shows the tool on, read from the tree's cache: wine's where this target
# has the wine reference, else the tree's own version fixtures.
if(QZ_WINE_REFERENCE)
    set(QZ_SAMPLE_MODULES ${QZ_WINE_MODULES} CACHE INTERNAL "modules the tool is shown on")
else()
    set(QZ_SAMPLE_MODULES ${CMAKE_BINARY_DIR}/fileinfo/fixtures CACHE INTERNAL "modules the tool is shown on")
endif()
