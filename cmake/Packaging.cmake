# `cpack` in a build tree: on Linux four Debian packages, one per install component (cmake/Install.cmake):
#   libquorvel-zunta<major>      Runtime: the three shared libraries with their SONAME links
#   libquorvel-zunta<major>-gtk  WindowBackend: the class library's GTK back end, in the module folder
#   zunta                        Tool: the tool, its manual page and its picture module
#   libquorvel-zunta-dev         Development: headers, the CMake package, the pkg-config file, the .so links
# and on Windows one ZIP of the whole install tree. The version is project()'s. Packages land in
# <build>/packages.
#
# What the library package promises to the packages built against it (its shlibs file) follows the ABI
# policy in docs/guide.md, "Versions and the ABI": a program built against MAJOR.MINOR runs with every later
# release of the same major.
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
    # libraries, lib/cmake/Quorvel_Zunta, lib/pkgconfig), include/Quorvel_Zunta.
    set(CPACK_PACKAGE_FILE_NAME Quorvel_Zunta-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "General services for the host modules of a card and board game platform")
    include(cmake/windows/ZipDocuments.cmake)
elseif(QZ_PACKAGE_KIND STREQUAL "deb")
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    # A build without the window back end (cmake/Targets.cmake) has no package of it.
    if(QZ_WINDOW_BACKEND STREQUAL "gtk")
        set(CPACK_COMPONENTS_ALL Runtime WindowBackend Tool Development)
    else()
        set(CPACK_COMPONENTS_ALL Runtime Tool Development)
    endif()
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # name_version_architecture.deb
    set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${QZ_DEB_ARCHITECTURE})
    if(CMAKE_CROSSCOMPILING)
        # dpkg-shlibdeps knows the build machine's libraries only: a cross build names the system's libraries by
        # hand (the package tests check that the C library's version covers every symbol version the binaries
        # need).
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
        set(_qz_system_depends "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12)")
        set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS "${_qz_system_depends}")
        set(CPACK_DEBIAN_TOOL_PACKAGE_DEPENDS "${_qz_system_depends}")
    else()
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
        # dpkg-shlibdeps runs in each component's staging folder; the libraries that the back end, the tool and
        # its module link are in the Runtime component's, beside it. Their dependency is the component one
        # below.
        set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../Runtime/usr/${CMAKE_INSTALL_LIBDIR})
    endif()
    set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

    set(_qz_runtime_package libquorvel-zunta${PROJECT_VERSION_MAJOR})
    set(_qz_backend_package libquorvel-zunta${PROJECT_VERSION_MAJOR}-gtk)
    set(_qz_tool_package zunta)
    set(_qz_dev_package libquorvel-zunta-dev)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_qz_runtime_package})
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_WINDOWBACKEND_PACKAGE_NAME ${_qz_backend_package})
    set(CPACK_DEBIAN_WINDOWBACKEND_PACKAGE_SECTION libs)
    set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ${_qz_tool_package})
    set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME ${_qz_dev_package})
    set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
    # The component dependencies are exact ((= version)): the back end and the class library share an
    # interface of their own (WindowBackend.h) that any release may change, and the tool's picture module
    # draws the back end's windows. A host without windows does without the back end: the library only
    # recommends it, so that installing it does not pull in GTK and WebKitGTK.
    set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS Runtime)
    if(QZ_WINDOW_BACKEND STREQUAL "gtk")
        set(CPACK_COMPONENT_WINDOWBACKEND_DEPENDS Runtime)
        set(CPACK_COMPONENT_TOOL_DEPENDS Runtime WindowBackend)
        set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "${_qz_backend_package} (= ${PROJECT_VERSION})")
    else()
        set(CPACK_COMPONENT_TOOL_DEPENDS Runtime)
    endif()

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
           "This package holds the shared libraries. Windows need the back end in\n"
           "${_qz_backend_package}.")
    string(CONCAT CPACK_COMPONENT_WINDOWBACKEND_DESCRIPTION
           "game host module services library (GTK window back end)\n" ${_qz_about} "\n\n"
           "This package holds the back end that the class library loads when a host\n"
           "makes its first window: windows over GTK 3 and the browser control over\n"
           "WebKitGTK.")
    string(CONCAT CPACK_COMPONENT_TOOL_DESCRIPTION
           "command-line tool of the game host module services library\n" ${_qz_about} "\n\n"
           "This package holds zunta, the library from the command line: MD5 digests,\n"
           "XOR scrambling, version resources of module files, the packet queue, and\n"
           "pages in the HTML view, with their titles and pictures.")
    string(CONCAT CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
           "game host module services library (development files)\n" ${_qz_about} "\n\n"
           "This package holds the headers, the CMake package and the pkg-config\n"
           "file quorvel-zunta.")

    set(_qz_control ${PROJECT_BINARY_DIR}/packaging/control)
    # The libraries are in the loader's default folder: dpkg runs ldconfig once per transaction, through the
    # trigger, so the package has no maintainer scripts. CPack writes a postinst and a postrm that call
    # ldconfig unless the control files name scripts of their own; the names listed here are never written,
    # so CPack adds neither.
    file(WRITE ${_qz_control}/triggers "activate-noawait ldconfig\n")
    # The shlibs file: a package built against this release depends on MAJOR.MINOR or later (the ABI policy).
    set(_qz_shlibs "")
    foreach(_qz_library IN ITEMS Quorvel_Zunta Quorvel_Zunta_classlib Quorvel_Zunta_platform)
        string(APPEND _qz_shlibs "lib${_qz_library} ${PROJECT_VERSION_MAJOR} ${_qz_runtime_package} "
                                 "(>= ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})\n")
    endforeach()
    file(WRITE ${_qz_control}/shlibs "${_qz_shlibs}")
    file(REMOVE ${_qz_control}/postinst ${_qz_control}/postrm)
    set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
        ${_qz_control}/triggers ${_qz_control}/shlibs ${_qz_control}/postinst ${_qz_control}/postrm)

    # Every package carries its copyright and changelog (a native package's changelog.gz) in its doc folder.
    # The copyright file is the project's terms (TERMS: its first line the copyright, the rest the terms) in
    # Debian's machine-readable format, under a licence name of the project's own. The changelog is written as
    # the package is installed, dated by the sources (cmake/DebianChangelog.cmake).
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/TERMS)
    file(READ ${PROJECT_SOURCE_DIR}/TERMS _qz_terms)
    if(NOT _qz_terms MATCHES "^Copyright ([^\n]+)\\.\n\n(.+[^\n])\n*$")
        message(FATAL_ERROR "TERMS does not begin with a line 'Copyright YEARS HOLDERS.' and a blank line")
    endif()
    set(_qz_holders "${CMAKE_MATCH_1}")
    # Continuation lines start with a space; an empty line is written as " .".
    string(REPLACE "\n\n" "\n.\n" _qz_licence "${CMAKE_MATCH_2}")
    string(REPLACE "\n" "\n " _qz_licence " ${_qz_licence}")
    file(WRITE ${PROJECT_BINARY_DIR}/packaging/copyright
         "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
         "Upstream-Name: Quorvel_Zunta\n"
         "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n\n"
         "Files: *\n"
         "Copyright: ${_qz_holders}\n"
         "License: proprietary\n\n"
         "License: proprietary\n"
         "${_qz_licence}\n")
    foreach(_qz_component IN LISTS CPACK_COMPONENTS_ALL)
        string(TOUPPER ${_qz_component} _qz_upper)
        set(_qz_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/${CPACK_DEBIAN_${_qz_upper}_PACKAGE_NAME})
        install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${_qz_doc}
                COMPONENT ${_qz_component} EXCLUDE_FROM_ALL)
        install(CODE "execute_process(COMMAND \"${CMAKE_COMMAND}\" \"-DSOURCE_DIR=${PROJECT_SOURCE_DIR}\"
                                              \"-DVERSION=${PROJECT_VERSION}\" \"-DMAINTAINER=${CPACK_PACKAGE_CONTACT}\"
                                              \"-DGZIP=${QZ_GZIP}\"
                                              \"-DOUTPUT=\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${_qz_doc}/changelog.gz\"
                                              -P \"${PROJECT_SOURCE_DIR}/cmake/DebianChangelog.cmake\"
                                      COMMAND_ERROR_IS_FATAL ANY)"
                COMPONENT ${_qz_component} EXCLUDE_FROM_ALL)
    endforeach()
endif()

include(CPack)
