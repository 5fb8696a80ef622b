# `cmake --install`: the headers (under include/Quorvel_Zunta, with the export header at its top), the three
# libraries (on Linux with the class library's window back end), and a CMake package so a host does
# find_package(Quorvel_Zunta).
include(CMakePackageConfigHelpers)

set(_qz_targets Quorvel_Zunta Quorvel_Zunta_classlib Quorvel_Zunta_platform)
install(TARGETS ${_qz_targets} EXPORT Quorvel_ZuntaTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(NOT WIN32)
    # Loaded by the class library from beside its own file when a window is first needed; nothing links it.
    install(TARGETS Quorvel_Zunta_classlib_gtk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()
install(FILES module/Quorvel_Zunta.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quorvel_Zunta)
foreach(_dir platform classlib module queue threading encoding fileinfo webview)
    install(DIRECTORY ${_dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/Quorvel_Zunta/${_dir}
            FILES_MATCHING PATTERN "*.h" PATTERN "*_test*" EXCLUDE)
endforeach()
if(WIN32)
    install(FILES ${QZ_MINGW_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(EXPORT Quorvel_ZuntaTargets NAMESPACE Quorvel_Zunta:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel_Zunta)
configure_package_config_file(cmake/Quorvel_ZuntaConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfig.cmake
                              INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel_Zunta)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/Quorvel_ZuntaConfigVersion.cmake
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel_Zunta)
