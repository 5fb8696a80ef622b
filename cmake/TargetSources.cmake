# Everything that differs between the target systems, in one place: the build settings of the target, the
# per-target sources of every library and program, and the features that the folders' CMakeLists.txt test.
# The folders never ask which system they build for; they read what is set here. A new target is one more
# block below (platform/PORTING.md lists what it must supply).
#
# Features:
#   QZ_OWN_PLATFORM_LAYER      the Win32 names come from the project's own layer (Quorvel_Zunta_platform is a
#                              shared library of QZ_PLATFORM_LAYER_SOURCES), not from the system's libraries
#   QZ_PLATFORM_SYSTEM_LIBS    what Quorvel_Zunta_platform links: the system's libraries behind the Win32 names
#   QZ_GTK_WINDOW_BACKEND      the class library's windows and browser control are the GTK back end, a module of
#                              QZ_CLASSLIB_BACKEND_SOURCES loaded at run time (and the tests of the real browser)
#   QZ_MAKES_WINDOWS           the class library makes windows (the system's, or the GTK back end): the window
#                              tests run; without it they are replaced by the check that every window call
#                              fails cleanly
#   QZ_OLE_BROWSER_CONTROL     the browser control is the system's own, hosted through OLE
#   QZ_TESTS_UNDER_EMULATOR    test programs run under CMAKE_CROSSCOMPILING_EMULATOR (wine, qemu-user); they
#                              reach the build tree's files through QZ_TEST_PATH_PREFIX
#   QZ_TEST_PROGRAM_LAUNCHER   the command before a program of the target that a test starts (a test of the
#                              tool, a death test's fresh process): empty where the system starts it itself
#   QZ_NATIVE_TESTS            the target is the build machine: tests may link its libraries (OpenSSL, cairo)
#   QZ_WINE_REFERENCE          a 32-bit wine is installed for this target (scripts/setup.sh): its modules in
#                              QZ_WINE_MODULES are the corpus of real PE files that the version tests mutate,
#                              and on Linux the layer's version calls are checked against a Windows build of the
#                              same dumper run under it. Without it the corpus is the build's own fixtures.
#   QZ_WINE_MODULES            the folder of wine's 32-bit modules (QZ_WINE_REFERENCE)
#   QZ_DEB_ARCHITECTURE        Debian's name of the target's processor (the packages and their checks)
#   QZ_SAMPLE_MODULES          (cached) the folder of real modules that scripts/main.sh shows the tool on
#   QZ_VERSION_SIZE_RULE       how the version calls size their buffer (fileinfo/testdata/make_limit_rc.py)
#   QZ_TOOL_SCREENSHOT         zunta browse --screenshot can take a picture of the view (else it refuses)
#   QZ_BENCH_FOLDER            the benchmarks this target builds (bench: with Google Benchmark, Linux only;
#                              bench/portable: without it, always built)
#   QZ_PACKAGE_KIND            what `cpack` makes (cmake/Packaging.cmake): deb (the Debian packages) or zip
#   QZ_UNIX_INSTALL            the install carries the tool's compressed manual page
#   QZ_MODULE_FOLDER           the folder, under the library folder, of the modules loaded by file name (the
#                              class library's window back end, the tool's picture module), in the build tree
#                              and installed alike; its name carries the major version, so the modules of two
#                              majors can be installed side by side, as their libraries can
#   QZ_GTEST_PTHREADS          GoogleTest is built with its pthread support
#   QZ_VERSIONED_LIBRARIES     the shared libraries carry the project's version and a SONAME of its major
#                              (cmake/Libraries.cmake), and find each other through their RPATH
#
# Per-target sources (whole paths; a list may be empty):
#   QZ_PLATFORM_LAYER_SOURCES       the layer under the Win32 names
#   QZ_VERSION_FILE_SOURCES         the file access of the bounded version reader (versionreader/)
#   QZ_CLASSLIB_SOURCES             the class library's windows (or the loader of its back end)
#   QZ_CLASSLIB_BACKEND_SOURCES     the class library's window back end module
#   QZ_MODULE_SOURCES               the module's entry point and version resource
#   QZ_TOOL_SOURCES                 the zunta tool's platform code
#   QZ_TOOL_PICTURE_SOURCES         the module that draws the view's picture for zunta browse --screenshot
#   QZ_TOOL_SYSTEM_LIBS             what the zunta tool's platform code links of the system (may be empty)
#   QZ_GUI_TEST_SOURCES             linked into every test that makes windows
#   QZ_MODULE_LOAD_TEST_SOURCES     how a failed registration looks on this target
#   QZ_MODULE_VERSION_TEST_SOURCES  the module's version resource read through the system (none: no test)
#   QZ_FILEINFO_TEXT_TEST_SOURCES   the narrow text the version calls give for a UTF-16 text
#   QZ_RUN_PROCESS_TEST_SOURCES     how the tests start a program and collect its output
#
# Settings of the targets' libraries:
#   QZ_MODULE_LINK_OPTIONS, QZ_MODULE_COMPILE_OPTIONS, QZ_QUEUE_COMPILE_OPTIONS, QZ_NO_UNDEFINED_LINK_OPTIONS,
#   QZ_TEST_MODULE_LOAD_NAME (how a test loads the module), QZ_TEST_OBJDUMP (reads the export table).

set(_p ${PROJECT_SOURCE_DIR})

if(WIN32)
    # 32-bit or 64-bit Windows, built with mingw-w64 (cmake/toolchain-*-mingw.cmake) and tested under wine.
    enable_language(RC)
    # Every binary lands in one folder, beside the mingw runtime DLLs, so wine finds them all.
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set(CMAKE_SHARED_LIBRARY_PREFIX "")
    include(cmake/MingwRuntime.cmake)

    set(QZ_OWN_PLATFORM_LAYER OFF)
    set(QZ_PLATFORM_SYSTEM_LIBS kernel32 user32 version ole32 oleaut32 uuid)
    set(QZ_GTK_WINDOW_BACKEND OFF)
    set(QZ_MAKES_WINDOWS ON)
    set(QZ_OLE_BROWSER_CONTROL ON)
    set(QZ_TESTS_UNDER_EMULATOR ON)
    set(QZ_TEST_PATH_PREFIX "Z:") # wine reaches the host's files through drive Z:
    set(QZ_TEST_PROGRAM_LAUNCHER) # wine starts Windows programs itself
    set(QZ_NATIVE_TESTS OFF)
    set(QZ_WINE_REFERENCE ON)
    set(QZ_VERSION_SIZE_RULE windows)
    set(QZ_TOOL_SCREENSHOT OFF)
    set(QZ_BENCH_FOLDER bench/portable)
    set(QZ_PACKAGE_KIND zip)
    set(QZ_UNIX_INSTALL OFF)
    set(QZ_MODULE_FOLDER)
    set(QZ_GTEST_PTHREADS OFF)
    set(QZ_VERSIONED_LIBRARIES OFF)

    set(QZ_PLATFORM_LAYER_SOURCES)
    set(QZ_VERSION_FILE_SOURCES ${_p}/versionreader/FileSource_win32.cpp ${_p}/versionreader/VersionFile_win32.cpp)
    set(QZ_CLASSLIB_SOURCES ${_p}/classlib/Wnd_win32.cpp ${_p}/classlib/OleControlSite_win32.cpp)
    set(QZ_CLASSLIB_BACKEND_SOURCES)
    set(QZ_MODULE_SOURCES ${_p}/module/ModuleMain_win32.cpp ${_p}/module/Quorvel_Zunta.rc)
    set(QZ_TOOL_SOURCES ${_p}/tools/ToolPlatform_win32.cpp ${_p}/tools/ViewPicture_win32.cpp)
    set(QZ_TOOL_SYSTEM_LIBS shell32 version) # the wide command line; the wide version query
    set(QZ_TOOL_PICTURE_SOURCES)

    set(QZ_GUI_TEST_SOURCES)
    set(QZ_MODULE_LOAD_TEST_SOURCES ${_p}/module/ModuleLoad_win32_test.cpp)
    set(QZ_MODULE_VERSION_TEST_SOURCES ${_p}/module/ModuleVersion_win32_test.cpp)
    set(QZ_FILEINFO_TEXT_TEST_SOURCES ${_p}/fileinfo/WinFileInfoText_win32_test_helper.cpp)
    set(QZ_RUN_PROCESS_TEST_SOURCES ${_p}/tests/support/RunProcess_win32.cpp)

    # The C++ runtime is shared with the host (see cmake/MingwRuntime.cmake); nothing is exported implicitly.
    set(QZ_MODULE_LINK_OPTIONS -Wl,--exclude-all-symbols)
    set(QZ_MODULE_COMPILE_OPTIONS)
    set(QZ_QUEUE_COMPILE_OPTIONS)
    set(QZ_NO_UNDEFINED_LINK_OPTIONS)
    # A host loads the DLL by name, from beside it.
    set(QZ_TEST_MODULE_LOAD_NAME "$<TARGET_FILE_NAME:Quorvel_Zunta>")
    set(QZ_TEST_OBJDUMP ${CMAKE_OBJDUMP})

elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    # Linux with glibc: the project's own layer (futexes, dlinfo, the ELF section of the version resource), the
    # windows over GTK 3 and WebKitGTK. Built natively on x86-64, or cross-built for another processor
    # (cmake/toolchain-aarch64-linux-gnu.cmake) and tested under qemu-user. A cross build has no window back
    # end: the target's GTK and WebKitGTK are not in the cross root, and WebKitGTK's web process, a program of
    # the target that the library starts, cannot be started under qemu-user without a binfmt registration.
    set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)
    set(CMAKE_BUILD_RPATH ${CMAKE_BINARY_DIR}/lib)
    set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

    if(CMAKE_CROSSCOMPILING)
        set(_native OFF)
    else()
        set(_native ON)
    endif()
    set(QZ_OWN_PLATFORM_LAYER ON)
    set(QZ_PLATFORM_SYSTEM_LIBS ${CMAKE_DL_LIBS} Threads::Threads)
    set(QZ_GTK_WINDOW_BACKEND ${_native})
    set(QZ_MAKES_WINDOWS ${QZ_GTK_WINDOW_BACKEND})
    set(QZ_OLE_BROWSER_CONTROL OFF)
    set(QZ_TESTS_UNDER_EMULATOR ${CMAKE_CROSSCOMPILING})
    set(QZ_TEST_PATH_PREFIX "") # qemu-user opens the host's paths as they are
    # Without a binfmt registration the system cannot start a program of another processor: a test starts
    # it through the emulator, as ctest does.
    if(CMAKE_CROSSCOMPILING)
        set(QZ_TEST_PROGRAM_LAUNCHER ${CMAKE_CROSSCOMPILING_EMULATOR})
    else()
        set(QZ_TEST_PROGRAM_LAUNCHER)
    endif()
    set(QZ_NATIVE_TESTS ${_native})
    set(QZ_WINE_REFERENCE ${_native})
    set(QZ_VERSION_SIZE_RULE layer)
    set(QZ_TOOL_SCREENSHOT ${QZ_GTK_WINDOW_BACKEND})
    if(QZ_BUILD_BENCH AND _native)
        set(QZ_BENCH_FOLDER bench)
    elseif(CMAKE_CROSSCOMPILING)
        # No Google Benchmark for the target: the contention and queue rounds without it, run by hand under qemu.
        set(QZ_BENCH_FOLDER bench/portable)
    else()
        set(QZ_BENCH_FOLDER)
    endif()
    set(QZ_PACKAGE_KIND deb)
    set(QZ_UNIX_INSTALL ON)
    set(QZ_MODULE_FOLDER Quorvel_Zunta${PROJECT_VERSION_MAJOR})
    set(QZ_GTEST_PTHREADS ON)
    set(QZ_VERSIONED_LIBRARIES ON)

    set(QZ_PLATFORM_LAYER_SOURCES
        ${_p}/platform/layer/Kernel_linux.cpp
        ${_p}/platform/layer/CriticalSection_linux.cpp
        ${_p}/platform/layer/KernelObjects_linux.cpp
        ${_p}/platform/layer/Threads_linux.cpp
        ${_p}/platform/layer/Random_linux.cpp
        ${_p}/platform/layer/SignalMask_linux.cpp
        ${_p}/platform/layer/SystemCalls_linux.cpp
        ${_p}/platform/layer/ThreadMessages_linux.cpp
        ${_p}/platform/layer/Version_posix.cpp
        ${_p}/platform/layer/Ole_posix.cpp)
    set(QZ_VERSION_FILE_SOURCES ${_p}/versionreader/FileSource_posix.cpp ${_p}/versionreader/VersionFile_posix.cpp)
    set(QZ_CLASSLIB_SOURCES ${_p}/classlib/WindowBackend_linux.cpp)
    if(QZ_GTK_WINDOW_BACKEND)
        set(QZ_CLASSLIB_BACKEND_SOURCES
            ${_p}/classlib/Wnd_gtk.cpp
            ${_p}/classlib/WebKitSite_gtk.cpp
            ${_p}/classlib/WebBrowserControl_gtk.cpp
            ${_p}/classlib/DispatchArgs.cpp
            ${_p}/classlib/WindowBackend_gtk.cpp)
        set(QZ_TOOL_PICTURE_SOURCES ${_p}/tools/ViewPicture_gtk.cpp)
    else()
        set(QZ_CLASSLIB_BACKEND_SOURCES)
        set(QZ_TOOL_PICTURE_SOURCES)
    endif()
    set(QZ_MODULE_SOURCES ${_p}/module/ModuleMain_posix.cpp ${_p}/module/VersionResource_linux.cpp)
    set(QZ_TOOL_SOURCES ${_p}/tools/ToolPlatform_linux.cpp ${_p}/tools/ViewPicture_linux.cpp)
    set(QZ_TOOL_SYSTEM_LIBS)

    set(QZ_GUI_TEST_SOURCES ${_p}/tests/support/GuiTestEnvironment_gtk.cpp)
    set(QZ_MODULE_LOAD_TEST_SOURCES ${_p}/module/ModuleLoad_posix_test.cpp)
    set(QZ_MODULE_VERSION_TEST_SOURCES)
    set(QZ_FILEINFO_TEXT_TEST_SOURCES ${_p}/fileinfo/WinFileInfoText_posix_test_helper.cpp)
    set(QZ_RUN_PROCESS_TEST_SOURCES ${_p}/tests/support/RunProcess_posix.cpp)

    # clang leaves the sanitizer runtime out of shared libraries (the fuzz targets bring it), so there the
    # libraries have undefined symbols by design.
    if(QZ_FUZZ)
        set(QZ_NO_UNDEFINED_LINK_OPTIONS)
    else()
        set(QZ_NO_UNDEFINED_LINK_OPTIONS -Wl,--no-undefined)
    endif()
    set(QZ_MODULE_LINK_OPTIONS ${QZ_NO_UNDEFINED_LINK_OPTIONS})
    # Calls into the platform layer (a critical section on every Lock and UnLock) jump through the GOT, not
    # a PLT stub; the module's own functions are not interposed, so calls among them can be bound at build.
    set(QZ_MODULE_COMPILE_OPTIONS -fno-plt -fno-semantic-interposition)
    # The queue's calls out (time, memcpy) go through the GOT instead of a PLT stub: one jump less a call
    # on the path of every packet. Such calls are bound at load time, which changes nothing else here.
    set(QZ_QUEUE_COMPILE_OPTIONS -fno-plt)
    set(QZ_TEST_MODULE_LOAD_NAME "$<TARGET_FILE:Quorvel_Zunta>")
    set(QZ_TEST_OBJDUMP ${CMAKE_OBJDUMP}) # the toolchain's (the cross binutils' on a cross build)
    unset(_native)

else()
    message(FATAL_ERROR "No port of Quorvel_Zunta to ${CMAKE_SYSTEM_NAME}: see platform/PORTING.md for what a "
                        "new target supplies, and cmake/TargetSources.cmake for where its lists go.")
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

unset(_p)
