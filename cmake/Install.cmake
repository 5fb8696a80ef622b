# `cmake --install` and the packages (cmake/Packaging.cmake): the public headers (cmake/PublicHeaders.cmake),
# the three libraries (on Linux with the class library's window back end), the tool, and a CMake package and
# a pkg-config file so a host does find_package(Quorvel_Zunta) or `pkg-config quorvel-zunta`.
#
# Install components, one Debian package each: Runtime (the libraries a host runs with), WindowBackend (on
# Linux the class library's GTK back end, which a host that makes no window does without), Tool (the zunta
# tool, its manual page and its picture module) and Development (what a host needs to build).
include(CMakePackageConfigHelpers)
include(cmake/PublicHeaders.cmake)

# The targets' own usage requirements, export names, versions and RPATHs are set where each is defined
# (cmake/Libraries.cmake); this file says only what is installed where.
set(_qz_targets Quorvel_Zunta Quorvel_Zunta_classlib Quorvel_Zunta_platform)
install(TARGETS ${_qz_targets} EXPORT Quorvel_ZuntaTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
if(QZ_WINDOW_BACKEND STREQUAL "gtk")
    # Loaded by the class library from the module folder beside its own file when a window is first needed.
    # The tool installs its own module (tools/).
    install(TARGETS Quorvel_Zunta_classlib_gtk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/${QZ_MODULE_FOLDER}
            COMPONENT WindowBackend)
endif()
if(QZ_UNIX_INSTALL)
    # The tool's manual page, compressed as Debian installs them.
    find_program(QZ_GZIP gzip REQUIRED)
    file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
    execute_process(COMMAND ${QZ_GZIP} -9nc ${PROJECT_SOURCE_DIR}/tools/zunta.1
                    OUTPUT_FILE ${PROJECT_BINARY_DIR}/packaging/zunta.1.gz COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tools/zunta.1)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/zunta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT Tool)
endif()

foreach(_header IN LISTS QZ_PUBLIC_HEADERS)
    get_filename_component(_dir ${_header} DIRECTORY)
    install(FILES include/${_header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${_dir} COMPONENT Development)
endforeach()

if(QZ_MINGW_RUNTIME_DLLS)
    # The mingw runtime DLLs come with their debug information (libstdc++-6.dll is some 20 MB); the installed
    # copies are stripped of it.
    if(NOT CMAKE_STRIP)
        message(FATAL_ERROR "no strip program for the target (${QZ_MINGW_PREFIX}-strip)")
    endif()
    install(FILES ${QZ_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
    foreach(_dll IN LISTS QZ_MINGW_RUNTIME_DLLS)
        get_filename_component(_name ${_dll} NAME)
        install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
                                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${_name}\"
                                      COMMAND_ERROR_IS_FATAL ANY)"
                COMPONENT Runtime)
    endforeach()
endif()

set(_qz_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel_Zunta)
install(EXPORT Quorvel_ZuntaTargets NAMESPACE Quorvel_Zunta:: DESTINATION ${_qz_cmake_dir} COMPONENT Development)
configure_package_config_file(cmake/Quorvel_ZuntaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfig.cmake
                              INSTALL_DESTINATION ${_qz_cmake_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
# A package is for the system it was built for: a cross build for Windows passes over a Linux package that its
# search meets on the build machine (and the other way round), as it passes over one of another pointer size.
file(APPEND ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfigVersion.cmake "
if(NOT CMAKE_SYSTEM_NAME STREQUAL \"${CMAKE_SYSTEM_NAME}\")
  set(PACKAGE_VERSION \"\${PACKAGE_VERSION} (${CMAKE_SYSTEM_NAME})\")
  set(PACKAGE_VERSION_UNSUITABLE TRUE)
endif()
")
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfigVersion.cmake
        DESTINATION ${_qz_cmake_dir} COMPONENT Development)

# The pkg-config file, on every target (mingw hosts use pkg-config too). On Linux it names the prefix it is
# installed under (/usr in the packages, --prefix for `cmake --install`), so it is written when installing;
# the Windows zip is unzipped anywhere, so its file finds the prefix from its own folder (lib/pkgconfig).
set(_qz_pc_libs "-lQuorvel_Zunta -lQuorvel_Zunta_classlib")
set(_qz_pc_libs_private "")
if(QZ_OWN_PLATFORM_LAYER)
    string(APPEND _qz_pc_libs " -lQuorvel_Zunta_platform")
    set(_qz_pc_libs_private "-pthread -ldl")
else()
    # The system's libraries behind the Win32 names, as the platform target links them for a CMake host.
    get_target_property(_qz_system_libs Quorvel_Zunta_platform INTERFACE_LINK_LIBRARIES)
    foreach(_lib IN LISTS _qz_system_libs)
        string(APPEND _qz_pc_libs " -l${_lib}")
    endforeach()
endif()
if(QZ_PACKAGE_KIND STREQUAL "zip")
    string(REGEX REPLACE "[^/]+" ".." _qz_pc_up "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
    set(_qz_pc_prefix "set(QZ_PC_PREFIX [[\${pcfiledir}/${_qz_pc_up}]])")
else()
    set(_qz_pc_prefix [=[set(QZ_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")]=])
endif()
set(_qz_pc_script ${CMAKE_CURRENT_BINARY_DIR}/InstallPkgConfig.cmake)
file(CONFIGURE OUTPUT ${_qz_pc_script} @ONLY CONTENT [[
@_qz_pc_prefix@
set(QZ_PC_LIBDIR "@CMAKE_INSTALL_LIBDIR@")
set(QZ_PC_INCLUDEDIR "@CMAKE_INSTALL_INCLUDEDIR@")
set(QZ_PC_VERSION "@PROJECT_VERSION@")
set(QZ_PC_LIBS "@_qz_pc_libs@")
set(QZ_PC_LIBS_PRIVATE "@_qz_pc_libs_private@")
set(_pc "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_LIBDIR@/pkgconfig/quorvel-zunta.pc")
message(STATUS "Installing: ${_pc}")
configure_file("@PROJECT_SOURCE_DIR@/cmake/quorvel-zunta.pc.in" "${_pc}" @ONLY)
]])
install(SCRIPT ${_qz_pc_script} COMPONENT Development)
