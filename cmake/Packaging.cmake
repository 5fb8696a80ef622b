# `cpack` in a build tree: on Linux a Debian package pair, libquorvel-zunta<major> (Runtime: the three
# shared libraries with their SONAME links, the window back end, the tool and its picture module) and
# libquorvel-zunta-dev (Development: headers, the CMake package, the pkg-config file, the .so links); on
# Windows one ZIP of the whole install tree. The install rules are cmake/Install.cmake's; the version is
# project()'s. Packages land in <build>/packages.
set(CPACK_PACKAGE_NAME quorvel-zunta)
set(CPACK_PACKAGE_VENDOR "Quorvel_Zunta developers")
set(CPACK_PACKAGE_CONTACT "Quorvel_Zunta developers <quorvel-zunta@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

if(QZ_PACKAGE_KIND STREQUAL "zip")
    set(CPACK_GENERATOR ZIP)
    # Unzipped, the top folder is an install prefix: bin (DLLs, the mingw runtime, zunta.exe), lib (import
    # libraries, lib/cmake/Quorvel_Zunta), include/Quorvel_Zunta.
    set(CPACK_PACKAGE_FILE_NAME Quorvel_Zunta-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "General services for the host modules of a card and board game platform")
elseif(QZ_PACKAGE_KIND STREQUAL "deb")
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL Runtime Development)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # name_version_architecture.deb
    set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QZ_DEB_ARCHITECTURE})
    if(CMAKE_CROSSCOMPILING)
        # dpkg-shlibdeps knows the build machine's libraries only: a cross build names its three by hand (the
        # package tests check that the C library's version covers every symbol version the binaries need).
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
        set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
    else()
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    endif()
    # The runtime package's shlibs file tells dpkg-shlibdeps of other packages which package holds the
    # libraries.
    set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
    set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)

    set(_qz_runtime_package libquorvel-zunta${PROJECT_VERSION_MAJOR})
    set(_qz_dev_package libquorvel-zunta-dev)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_qz_runtime_package})
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${_qz_dev_package})
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    # The first line of each is the package's summary (CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY, when set,
    # before it). Debian's description lines stay under 80 columns.
    set(_qz_about
        "Quorvel_Zunta is one C++ library of general services for the host modules\n"
        "of a platform for card and board games: a packet queue over one growable\n"
        "ring buffer, recursive locks, a worker-thread base class with a start\n"
        "handshake, a reversible XOR text scrambling and an MD5 text digest, a reader\n"
        "of module files' version resources, and two web-view window classes (GTK 3\n"
        "and WebKitGTK, loaded only when a host makes its first window).")
    string(CONCAT CPACK_COMPONENT_RUNTIME_DESCRIPTION
           "game host module services library (runtime)\n" ${_qz_about} "\n\n"
           "This package holds the shared libraries, the window back end and the\n"
           "zunta command-line tool.")
    string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
           "game host module services library (development files)\n" ${_qz_about} "\n\n"
           "This package holds the headers, the CMake package and the pkg-config\n"
           "file quorvel-zunta.")

    # The libraries are in the loader's default folder: dpkg runs ldconfig once per transaction.
    set(_qz_control ${PROJECT_BINARY_DIR}/packaging/control)
    file(WRITE ${_qz_control}/triggers "activate-noawait ldconfig\n")
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${_qz_control}/triggers)

    # Every package carries its copyright and changelog (a native package's changelog.gz) in its doc folder.
    string(TIMESTAMP _qz_date "%a, %d %b %Y %H:%M:%S +0000" UTC) # SOURCE_DATE_EPOCH when set
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/changelog
         "quorvel-zunta (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
         "  * Release ${PROJECT_VERSION}.\n\n"
         " -- ${CPACK_PACKAGE_CONTACT}  ${_qz_date}\n")
    execute_process(COMMAND ${QZ_GZIP} -9nf ${PROJECT_BINARY_DIR}/packaging/changelog COMMAND_ERROR_IS_FATAL ANY)
    foreach(_qz_package IN ITEMS ${_qz_runtime_package} ${_qz_dev_package})
        if(_qz_package STREQUAL _qz_runtime_package)
            set(_qz_component Runtime)
        else()
            set(_qz_component Development)
        endif()
        install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${_qz_package} COMPONENT ${_qz_component}
                EXCLUDE_FROM_ALL)
    endforeach()
endif()

include(CPack)
