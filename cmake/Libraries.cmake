# How the project's shared libraries and loaded modules are made, written once and applied where each target
# is defined.

# The options of the object format. ELF: a shared library or module with an undefined symbol fails to link
# (QZ_NO_UNDEFINED_LINK_OPTIONS), except in the fuzz build, where clang leaves the sanitizer runtime out of
# shared libraries (the fuzz targets bring it). The module's code (QZ_MODULE_COMPILE_OPTIONS) calls out through
# the GOT, not a PLT stub: one jump less on every Lock and UnLock (a critical section of the platform layer) and
# on the packet queue's path (time, memcpy); such calls are bound at load time, which changes nothing else
# here. Its own functions are not interposed, so calls among them can be bound at build. A PE image never links
# with an undefined symbol and has no PLT.
set(QZ_NO_UNDEFINED_LINK_OPTIONS)
set(QZ_MODULE_COMPILE_OPTIONS)
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    if(NOT QZ_FUZZ)
        set(QZ_NO_UNDEFINED_LINK_OPTIONS -Wl,--no-undefined)
    endif()
    set(QZ_MODULE_COMPILE_OPTIONS -fno-plt -fno-semantic-interposition)
endif()

# qz_shared_library(TARGET EXPORT_NAME): one of the three libraries a host links (or, for the platform on
# Windows, the interface that stands for the system's libraries). It is installed as
# Quorvel_Zunta::<EXPORT_NAME>, its headers are C++17 (a host that links it compiles with C++17 at least),
# and where the target installs as on Unix (QZ_UNIX_INSTALL) libX.so.7 -> libX.so.7.1.1.0 for the loader,
# libX.so -> libX.so.7 for the linker, finding the other two in its own folder once installed.
function(qz_shared_library target export_name)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${export_name})
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        target_compile_features(${target} INTERFACE cxx_std_17)
        return()
    endif()
    target_compile_features(${target} PUBLIC cxx_std_17)
    if(QZ_UNIX_INSTALL)
        set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}
                                                   INSTALL_RPATH "$ORIGIN")
    endif()
endfunction()

# qz_public_headers(TARGET): a host of one of the three libraries reaches the public headers from include/, in
# the build tree and installed. (The tree's own targets also reach the internal headers from the root, the
# top-level CMakeLists.txt.)
function(qz_public_headers target)
    get_target_property(_type ${target} TYPE)
    set(_scope PUBLIC)
    if(_type STREQUAL "INTERFACE_LIBRARY")
        set(_scope INTERFACE)
    endif()
    target_include_directories(${target} ${_scope} $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
                               $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endfunction()

# qz_module_part(TARGET): an OBJECT library of the module's own code, compiled once for the module and for the
# tests that link it: built as the module's code is (its compile options, the export definition of
# QUORVEL_ZUNTA_BUILD, the project's warnings) and linked into the module.
function(qz_module_part target)
    target_compile_definitions(${target} PRIVATE QUORVEL_ZUNTA_BUILD)
    target_compile_options(${target} PRIVATE ${QZ_MODULE_COMPILE_OPTIONS})
    qz_warnings(${target})
    target_link_libraries(Quorvel_Zunta PRIVATE ${target})
endfunction()

# qz_loaded_module(TARGET): a MODULE loaded at run time by file name from the module folder (QZ_MODULE_FOLDER)
# beside the libraries, never linked: so it carries neither a version nor a SONAME, it stays out of the
# library folder, where ldconfig would list it, and it finds the libraries in the folder above its own.
function(qz_loaded_module target)
    set_target_properties(${target} PROPERTIES
                          LIBRARY_OUTPUT_DIRECTORY ${CMAKE_LIBRARY_OUTPUT_DIRECTORY}/${QZ_MODULE_FOLDER}
                          INSTALL_RPATH "$ORIGIN/..")
endfunction()
