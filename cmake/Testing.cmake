# GoogleTest from Debian's source package, built in the tree for each target and sanitizer.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
if(NOT QZ_GTEST_PTHREADS)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# qz_add_gtest(NAME SOURCES files... [LIBS targets...] [LABELS labels...])
# Linux: one CTest entry per test case. Windows: one entry per program, run under wine by the emulator
# (listing the cases of every program under wine at build time costs more than it shows).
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
    if(QZ_TESTS_UNDER_EMULATOR)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()
