# The version is written once, in project(VERSION) of the top CMakeLists.txt. The version resource (both
# targets), the tests, the CMake package, the pkg-config file and the packages all read it from there; C++ and
# resource scripts read it through the generated module/internal/Version.h.
if(NOT PROJECT_VERSION_TWEAK MATCHES "^[0-9]+$")
    message(FATAL_ERROR "project(VERSION) needs four numbers (major.minor.build.revision), not ${PROJECT_VERSION}")
endif()
# The version resource's texts: the four numbers as the resource compiler writes them ("7, 1, 1, 0").
string(REPLACE "." ", " QZ_VERSION_RESOURCE_TEXT "${PROJECT_VERSION}")
set(QZ_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/module/internal/Version.h.in ${QZ_GENERATED_INCLUDE_DIR}/module/internal/Version.h @ONLY)
# qz_version_header: the generated header, for the code of the build tree that reads the version (the module's
# version resource, the tests that compare against it); no installed header includes it.
add_library(qz_version_header INTERFACE)
target_include_directories(qz_version_header INTERFACE ${PROJECT_SOURCE_DIR} ${QZ_GENERATED_INCLUDE_DIR})
