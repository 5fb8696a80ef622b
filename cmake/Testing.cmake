# GoogleTest: Debian's prebuilt package (libgtest-dev, libgmock-dev) where it fits the tree, else Debian's
# source package (googletest: /usr/src/googletest) built in the tree with the tree's compiler and flags. The
# choice is made here and nowhere else.
#   - The cross builds (mingw-w64, aarch64) build it from source: the package holds the host's x86-64
#     archives. It is not looked for there at all, so no find-root-path mode can bring it in.
#   - A tree whose C++ library is libc++ (the linux-clang preset) builds it from source too: the package is
#     built against libstdc++, whose names the tree's objects do not link with.
#   - The native builds link the package, the sanitizer builds too: the package is not instrumented, but the
#     sanitizers intercept its locks, threads and allocations, and the code under test is instrumented.
# A tree without the package falls back to the sources, and QZ_GTEST_FROM_SOURCE=ON (or OFF) on the command
# line makes the choice for one tree.
set(QZ_GTEST_SOURCE_DIR /usr/src/googletest)
if(NOT DEFINED QZ_GTEST_FROM_SOURCE)
    if(CMAKE_CROSSCOMPILING)
        set(QZ_GTEST_FROM_SOURCE ON)
    else()
        include(CheckCXXSymbolExists)
        check_cxx_symbol_exists(_LIBCPP_VERSION ciso646 QZ_CXX_LIBRARY_IS_LIBCXX)
        set(QZ_GTEST_FROM_SOURCE ${QZ_CXX_LIBRARY_IS_LIBCXX})
    endif()
endif()
if(NOT QZ_GTEST_FROM_SOURCE)
    find_package(GTest)
    if(NOT TARGET GTest::gtest OR NOT TARGET GTest::gtest_main OR NOT TARGET GTest::gmock)
        message(STATUS "GoogleTest: no prebuilt package with gmock (libgtest-dev, libgmock-dev); "
                       "building ${QZ_GTEST_SOURCE_DIR}")
        set(QZ_GTEST_FROM_SOURCE ON)
    endif()
endif()
if(QZ_GTEST_FROM_SOURCE)
    if(NOT EXISTS ${QZ_GTEST_SOURCE_DIR}/CMakeLists.txt)
        message(FATAL_ERROR "GoogleTest: this tree builds it from source and ${QZ_GTEST_SOURCE_DIR} is missing "
                            "(scripts/setup.sh installs Debian's googletest)")
    endif()
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    if(NOT QZ_OWN_PLATFORM_LAYER)
        # GoogleTest runs on the system's Win32 threads, as the library does.
        set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    endif()
    add_subdirectory(${QZ_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    # Third-party code: its warnings are not ours to fix, so CMAKE_COMPILE_WARNING_AS_ERROR stops short of it.
    set_target_properties(gtest gtest_main gmock gmock_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
    message(STATUS "GoogleTest: built in the tree from ${QZ_GTEST_SOURCE_DIR}")
else()
    message(STATUS "GoogleTest: Debian's prebuilt package ${GTest_DIR} (${GTest_VERSION})")
endif()
include(GoogleTest)

# A Windows tree's tests run under wine in the tree's own prefix (cmake/wine-run.sh), which must exist before
# they start in parallel. CTest runs CTEST_CUSTOM_PRE_TEST once before any test of the tree (ctest,
# `ctest --preset`, the test step of `cmake --workflow`; `ctest -N` too), so every way of running the tests
# makes the prefix first; scripts/wine-prefix.sh does nothing when it is already right, and a failure there
# fails the test run.
if(WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    file(WRITE ${CMAKE_BINARY_DIR}/CTestCustom.cmake
         "set(CTEST_CUSTOM_PRE_TEST \"${PROJECT_SOURCE_DIR}/scripts/wine-prefix.sh ${CMAKE_BINARY_DIR}\")\n")
endif()
# What helps the tests (shared code, the programs and modules they start) is in tests/support: the folders' tests
# name their helpers there.
set(QZ_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support)
# The target's files of tests/support that the folders' tests compile in: how a test starts a program and
# collects its output (QZ_RUN_PROCESS_TEST_SOURCES), and what a test that makes windows sets up before its first
# one (QZ_GUI_TEST_SOURCES, empty where the system's windows need nothing).
if(WIN32)
    set(QZ_RUN_PROCESS_TEST_SOURCES ${QZ_TEST_SUPPORT}/RunProcess_win32.cpp)
else()
    set(QZ_RUN_PROCESS_TEST_SOURCES ${QZ_TEST_SUPPORT}/RunProcess_posix.cpp)
endif()
set(QZ_GUI_TEST_SOURCES)
if(QZ_WINDOW_BACKEND STREQUAL "gtk")
    set(QZ_GUI_TEST_SOURCES ${QZ_TEST_SUPPORT}/GuiTestEnvironment_gtk.cpp)
endif()

# qz_add_gtest(NAME SOURCES files... [LIBS targets...] [LABELS labels...])
# Natively: one CTest entry per test case. Under the emulator of a cross build: one entry per program
# (listing the cases of every program under the emulator at build time costs more than it shows).
function(qz_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    # gtest_discover_tests writes its properties into a script unquoted, so a second label would be read as
    # a property name and lost: one label per program.
    list(LENGTH ARG_LABELS label_count)
    if(label_count GREATER 1)
        message(FATAL_ERROR "qz_add_gtest(${name}): one label per test program, not '${ARG_LABELS}'")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    qz_warnings(${name})
    # How a test starts another program of the target (QZ_TEST_PROGRAM_LAUNCHER, words joined by '|'): empty
    # where the program can be started as it is.
    string(JOIN "|" _launcher ${QZ_TEST_PROGRAM_LAUNCHER})
    target_compile_definitions(${name} PRIVATE QZ_TEST_LAUNCHER="${_launcher}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        # Told to the test, which may scale down what costs most under the emulator.
        target_compile_definitions(${name} PRIVATE QZ_TEST_UNDER_EMULATOR)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
