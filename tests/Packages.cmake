# The packages as a host engineer gets them, one step per run (cmake -P, STEP=...):
#   build        cpack in the build tree, then the packages unpacked into a scratch root (dpkg -x / unzip)
#   headers      the unpacked include folder holds exactly the tree's include/ (cmake/PublicHeaders.cmake),
#                and every header that an installed header or the guide names is among them
#   layout       (deb) what each package holds and declares: Debian policy for library packages
#   architecture (deb) every package is for ARCH (dpkg-deb's field and file name), the libraries are in the
#                target's multiarch folder and are objects of the target's processor, and the C library
#                version the runtime package asks for covers every symbol version its binaries need
#   cmake-host   tests/host (a host, and the guide's example) configured with find_package(Quorvel_Zunta)
#                against the scratch root, built, run
#   pkgconfig    the same two built with `pkg-config --cflags --libs quorvel-zunta` alone, run
#   install-prefix (deb) `cmake --install --prefix` elsewhere than the loader's folders, and a host built there with
#                pkg-config and the rpath the guide gives, run with no LD_LIBRARY_PATH
#   tool         the packaged zunta tool: --version, and (deb, with a display) a picture through its module
#   old-standard a C++14 host is told that the headers need C++17: warned where CMake compiles it as C++17
#                anyway, refused where it would not, and by the headers themselves without CMake
#   standards    (the build machine's own target) every installed header in one host translation unit,
#                compiled by each of HOST_COMPILERS at C++17, C++20 and C++23 with -Wall -Wextra -Wpedantic
#                -Werror
#   find-routes  (zip) the other ways the guide gives a cross host to find the unzipped package
#   terms        the project's terms (TERMS): the Debian packages' copyright file in Debian's machine-readable
#                format, the zip's TERMS.txt with its README (which names every file of bin) and the manual
#   changelog    (deb) the packages' changelog is dated by the commit (or SOURCE_DATE_EPOCH), and the same when
#                written again later; outside git by the version file's time
#   lintian      (deb) lintian --pedantic on the packages reports nothing
# Every compile sees the scratch root and the system only, never the source tree's headers.
#
# Inputs: STEP, KIND (deb or zip), SOURCE_DIR, BUILD_DIR, WORK_DIR, VERSION, MAJOR, MINOR, ARCH (Debian's name),
# PROCESSOR, LIBDIR (the library folder under the prefix), CXX (the target's compiler), CXX_FLAGS (the build
# tree's C++ flags, which a compile spelled out here passes too: -stdlib=libc++ for a libc++ tree), CPACK,
# HEADER_LIST (a file of the expected include paths), OTHER_TARGET_HEADERS (headers that only other targets
# install, which the installed ones name for those targets), MODULE_FOLDER (the modules' folder under the library
# folder), OBJDUMP (the target's), MULTIARCH (the target's Debian triplet), WINDOWS (the library makes windows), LAUNCHER (how a program of the target
# is started here, words joined by '|'; empty: as it is), TOOLCHAIN (the tree's toolchain file, which a host
# is configured with too; none for a native g++ tree), and for standards HOST_COMPILERS (each a compiler and
# its options, words joined by '|').
cmake_minimum_required(VERSION 3.25)

separate_arguments(cxx_flags UNIX_COMMAND "${CXX_FLAGS}")

set(root ${WORK_DIR}/root)
if(KIND STREQUAL "deb")
    set(prefix ${root}/usr)
    set(libdir ${prefix}/${LIBDIR})
    set(exe "")
    # The module's own file, which the guide's example reads the version of.
    set(module_file ${libdir}/libQuorvel_Zunta.so.${MAJOR})
else()
    set(prefix ${root}/Quorvel_Zunta-${VERSION}-windows-${PROCESSOR})
    set(libdir ${prefix}/bin)
    set(exe .exe)
    set(module_file Z:${libdir}/Quorvel_Zunta.dll)
endif()
set(runtime_package libquorvel-zunta${MAJOR})
if(WINDOWS)
    set(backend_package libquorvel-zunta${MAJOR}-gtk)
else()
    set(backend_package) # built without the window back end: no package of it
endif()
set(tool_package zunta)
set(dev_package libquorvel-zunta-dev)

function(run what)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(rc)
        message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
    set(err "${err}" PARENT_SCOPE)
endfunction()

# Runs a program of the scratch root's target: natively with the root's libraries, or under wine with the
# build tree's prefix and the root's DLL folder on the search path.
function(run_target what)
    if(KIND STREQUAL "deb")
        string(REPLACE "|" ";" launcher "${LAUNCHER}")
        run("${what}" ${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${libdir} ${launcher} ${ARGN})
    else()
        run("${what}" ${CMAKE_COMMAND} -E env QZ_BUILD_TREE=${BUILD_DIR} "WINEPATH=Z:${libdir}"
            ${SOURCE_DIR}/cmake/wine-run.sh ${ARGN})
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

# The host project of tests/host, configured against the scratch root and built; ARGN: more -D options.
function(build_host dir)
    set(options -DCMAKE_PREFIX_PATH=${prefix})
    if(TOOLCHAIN)
        list(APPEND options -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
    endif()
    file(REMOVE_RECURSE ${dir})
    run("configuring the host project" ${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/host -B ${dir} -G Ninja
        -DCMAKE_BUILD_TYPE=Release ${options} ${ARGN})
    set(configure_err "${err}")
    run("building the host project" ${CMAKE_COMMAND} --build ${dir})
    set(err "${configure_err}" PARENT_SCOPE)
endfunction()

function(check_host_output)
    message("${out}")
    if(NOT out MATCHES "host: 3 packets")
        message(FATAL_ERROR "the host program did not run its queue")
    endif()
    # The window back end is found by the installed class library (on Linux loaded by file name from the
    # module folder).
    if(WINDOWS AND DEFINED ENV{DISPLAY} AND NOT out MATCHES "host: window made")
        message(FATAL_ERROR "the installed class library made no window")
    endif()
endfunction()

# The guide's example built in DIR: its window-free sections on the installed module's file, and (deb, with
# a display) a page in the HTML view. Its exit status says whether every section did what the guide says.
function(run_guide_example dir)
    run_target("the guide's example" ${dir}/guide_example${exe} ${module_file})
    message("${out}")
    if(NOT out MATCHES "version ${VERSION} " OR NOT out MATCHES "dispatch failed: 0x800401fd")
        message(FATAL_ERROR "the guide's example did not read the module's version or catch a dispatch failure")
    endif()
    if(KIND STREQUAL "deb" AND WINDOWS AND DEFINED ENV{DISPLAY})
        run_target("the guide's example, --browse" NO_AT_BRIDGE=1 ${dir}/guide_example --browse
                   ${SOURCE_DIR}/tools/demo/index.html)
        if(NOT out MATCHES "Quorvel_Zunta demo page")
            message(FATAL_ERROR "the guide's example did not show the demo page:\n${out}")
        endif()
    endif()
endfunction()

if(STEP STREQUAL "build")
    file(REMOVE_RECURSE ${WORK_DIR})
    if(KIND STREQUAL "deb")
        set(generator DEB)
    else()
        set(generator ZIP)
    endif()
    run("cpack" ${CMAKE_COMMAND} -E chdir ${BUILD_DIR}
        ${CPACK} -G ${generator} --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}/packages)
    file(GLOB packages ${WORK_DIR}/packages/*.deb ${WORK_DIR}/packages/*.zip)
    list(LENGTH packages count)
    if(KIND STREQUAL "deb")
        set(expected)
        foreach(package IN ITEMS ${runtime_package} ${backend_package} ${tool_package} ${dev_package})
            list(APPEND expected ${package}_${VERSION}_${ARCH}.deb)
        endforeach()
        list(SORT expected)
    else()
        set(expected Quorvel_Zunta-${VERSION}-windows-${PROCESSOR}.zip)
    endif()
    set(names)
    foreach(package IN LISTS packages)
        get_filename_component(name ${package} NAME)
        list(APPEND names ${name})
    endforeach()
    list(SORT names)
    if(NOT names STREQUAL expected)
        message(FATAL_ERROR "cpack made '${names}', not '${expected}'")
    endif()
    file(MAKE_DIRECTORY ${root})
    foreach(package IN LISTS packages)
        message("${package}")
        if(KIND STREQUAL "deb")
            run("dpkg -x ${package}" dpkg -x ${package} ${root})
        else()
            run("unzipping ${package}" ${CMAKE_COMMAND} -E chdir ${root} ${CMAKE_COMMAND} -E tar xf ${package})
        endif()
    endforeach()

elseif(STEP STREQUAL "headers")
    file(STRINGS ${HEADER_LIST} expected)
    file(GLOB_RECURSE found RELATIVE ${prefix}/include ${prefix}/include/*)
    list(SORT expected)
    list(SORT found)
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    if(extra OR missing)
        message(FATAL_ERROR "installed headers differ from the tree's include/: not listed '${extra}', "
                            "missing '${missing}'")
    endif()
    file(GLOB top LIST_DIRECTORIES true RELATIVE ${prefix}/include ${prefix}/include/*)
    list(SORT top)
    if(NOT top STREQUAL "Quorvel_Zunta;Quorvel_Zunta.h")
        message(FATAL_ERROR "the include folder holds more than Quorvel_Zunta.h and Quorvel_Zunta/: ${top}")
    endif()
    # A header that an installed header or the guide sends a host to (to include it, or to read it) must be
    # installed too: a host of the package has nothing else.
    set(unreachable)
    foreach(text_file IN LISTS found ITEMS guide)
        if(text_file STREQUAL "guide")
            file(READ ${SOURCE_DIR}/docs/guide.md text)
        else()
            file(READ ${prefix}/include/${text_file} text)
        endif()
        # Whole names only: a page such as x.html names no header.
        string(REGEX MATCHALL "[A-Za-z0-9_]+(/[A-Za-z0-9_]+)*/[A-Za-z0-9_]+\\.h[A-Za-z0-9_]*" named "${text}")
        list(FILTER named INCLUDE REGEX "\\.h$")
        foreach(header IN LISTS named)
            if(NOT header IN_LIST found AND NOT header IN_LIST OTHER_TARGET_HEADERS)
                list(APPEND unreachable "${header} (named in ${text_file})")
            endif()
        endforeach()
    endforeach()
    if(unreachable)
        list(REMOVE_DUPLICATES unreachable)
        list(JOIN unreachable "\n  " unreachable)
        message(FATAL_ERROR "named for a host, but not installed:\n  ${unreachable}")
    endif()

elseif(STEP STREQUAL "layout")
    # Debian policy 8.2: the library package holds nothing that another major's package would hold too, so
    # libquorvel-zunta${MAJOR} and its successor install side by side; 8.1: the loader's folders hold
    # libraries only, each under its SONAME's version; no maintainer script runs ldconfig (the trigger does).
    set(library_folder usr/${LIBDIR})
    set(module_folder ${library_folder}/${MODULE_FOLDER})
    set(failures)
    macro(fail package what)
        list(APPEND failures "${package}: ${what}")
    endmacro()
    foreach(package IN ITEMS ${runtime_package} ${backend_package} ${tool_package} ${dev_package})
        set(deb ${WORK_DIR}/packages/${package}_${VERSION}_${ARCH}.deb)
        execute_process(COMMAND dpkg-deb --fsys-tarfile ${deb} COMMAND tar tf - OUTPUT_VARIABLE listing
                        COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX REPLACE "(^|\n)\\./" "\\1" listing "${listing}")
        string(REGEX REPLACE "\n$" "" listing "${listing}")
        string(REPLACE "\n" ";" files_${package} "${listing}")
        list(FILTER files_${package} EXCLUDE REGEX "(^|/)$") # folders
        foreach(field IN ITEMS Depends Recommends)
            run("${package}: ${field}" dpkg-deb --field ${deb} ${field})
            string(STRIP "${out}" ${field}_${package})
        endforeach()
        execute_process(COMMAND dpkg-deb --ctrl-tarfile ${deb} COMMAND tar tf - OUTPUT_VARIABLE control
                        COMMAND_ERROR_IS_FATAL ANY)
        if(control MATCHES "(postinst|postrm|preinst|prerm)")
            fail(${package} "has a maintainer script (${CMAKE_MATCH_1})")
        endif()
    endforeach()
    set(versioned "^(${library_folder}/lib[A-Za-z_]+\\.so\\.${MAJOR}(\\.[0-9]+)*|${module_folder}/[^/]+|usr/share/doc/PACKAGE/[^/]+)$")
    foreach(package IN ITEMS ${runtime_package} ${backend_package})
        string(REPLACE PACKAGE ${package} pattern "${versioned}")
        set(others ${files_${package}})
        list(FILTER others EXCLUDE REGEX "${pattern}")
        if(others)
            fail(${package} "files whose path does not carry the major version: '${others}'")
        endif()
    endforeach()
    foreach(package IN ITEMS ${runtime_package} ${backend_package} ${tool_package} ${dev_package})
        set(public ${files_${package}})
        list(FILTER public INCLUDE REGEX "^${library_folder}/[^/]+\\.so[^/]*$")
        list(FILTER public EXCLUDE REGEX "\\.so\\.${MAJOR}(\\.[0-9]+)*$")
        if(package STREQUAL dev_package)
            list(FILTER public EXCLUDE REGEX "/lib(Quorvel_Zunta|Quorvel_Zunta_classlib|Quorvel_Zunta_platform)\\.so$")
        endif()
        if(public)
            fail(${package} "unversioned shared objects in the library folder: '${public}'")
        endif()
    endforeach()
    set(runtime_files ${files_${runtime_package}})
    list(FILTER runtime_files INCLUDE REGEX "^usr/(bin|share/man)/")
    if(runtime_files)
        fail(${runtime_package} "holds programs or manual pages: '${runtime_files}'")
    endif()
    if(Depends_${runtime_package} MATCHES "libgtk|libwebkit|libjavascriptcore")
        fail(${runtime_package} "depends on GTK or WebKitGTK (${Depends_${runtime_package}})")
    endif()
    if(backend_package)
        if(NOT Recommends_${runtime_package} STREQUAL "${backend_package} (= ${VERSION})")
            fail(${runtime_package} "does not recommend ${backend_package} (${Recommends_${runtime_package}})")
        endif()
        if(NOT "${module_folder}/libQuorvel_Zunta_classlib_gtk.so" IN_LIST files_${backend_package})
            fail(${backend_package} "does not hold the back end in the module folder")
        endif()
        if(NOT Depends_${backend_package} MATCHES "(^|, )${runtime_package} \\(= ${VERSION}\\)(,|$)")
            fail(${backend_package} "does not depend on exactly this ${runtime_package} (${Depends_${backend_package}})")
        endif()
        set(tool_files usr/bin/zunta usr/share/man/man1/zunta.1.gz ${module_folder}/libzunta_view_picture.so)
    else()
        if(NOT Recommends_${runtime_package} STREQUAL "")
            fail(${runtime_package} "recommends a back end that this build has none of (${Recommends_${runtime_package}})")
        endif()
        set(tool_files usr/bin/zunta usr/share/man/man1/zunta.1.gz)
    endif()
    foreach(file IN LISTS tool_files)
        if(NOT file IN_LIST files_${tool_package})
            fail(${tool_package} "does not hold ${file}")
        endif()
    endforeach()
    foreach(package IN ITEMS ${runtime_package} ${backend_package})
        if(NOT Depends_${tool_package} MATCHES "(^|, )${package} \\(= ${VERSION}\\)(,|$)")
            fail(${tool_package} "does not depend on ${package} (${Depends_${tool_package}})")
        endif()
    endforeach()
    # The shlibs file: what a package built against this release depends on (docs/guide.md, "Versions and the
    # ABI").
    file(REMOVE_RECURSE ${WORK_DIR}/control)
    run("the control files of ${runtime_package}" dpkg-deb --control
        ${WORK_DIR}/packages/${runtime_package}_${VERSION}_${ARCH}.deb ${WORK_DIR}/control)
    file(STRINGS ${WORK_DIR}/control/shlibs shlibs)
    set(expected_shlibs)
    foreach(library IN ITEMS Quorvel_Zunta Quorvel_Zunta_classlib Quorvel_Zunta_platform)
        list(APPEND expected_shlibs "lib${library} ${MAJOR} ${runtime_package} (>= ${MAJOR}.${MINOR})")
    endforeach()
    if(NOT shlibs STREQUAL expected_shlibs)
        fail(${runtime_package} "shlibs says '${shlibs}', not '${expected_shlibs}'")
    endif()
    file(READ ${WORK_DIR}/control/triggers triggers)
    if(NOT triggers MATCHES "(^|\n)activate-noawait ldconfig\n")
        fail(${runtime_package} "has no ldconfig trigger")
    endif()
    if(failures)
        list(JOIN failures "\n  " failures)
        message(FATAL_ERROR "the packages break Debian policy:\n  ${failures}")
    endif()

elseif(STEP STREQUAL "architecture")
    if(NOT LIBDIR STREQUAL "lib/${MULTIARCH}")
        message(FATAL_ERROR "the libraries go to usr/${LIBDIR}, not to the target's multiarch folder lib/${MULTIARCH}")
    endif()
    file(GLOB packages ${WORK_DIR}/packages/*.deb)
    foreach(package IN LISTS packages)
        run("dpkg-deb -f ${package}" dpkg-deb -f ${package} Architecture)
        string(STRIP "${out}" architecture)
        if(NOT architecture STREQUAL ARCH OR NOT package MATCHES "_${ARCH}\\.deb$")
            message(FATAL_ERROR "${package} is for '${architecture}', not ${ARCH}")
        endif()
    endforeach()
    set(runtime ${WORK_DIR}/packages/${runtime_package}_${VERSION}_${ARCH}.deb)
    run("dpkg-deb -c ${runtime}" dpkg-deb -c ${runtime})
    if(NOT out MATCHES "\\./usr/${LIBDIR}/libQuorvel_Zunta\\.so\\.")
        message(FATAL_ERROR "${runtime} holds no library in usr/${LIBDIR}:\n${out}")
    endif()
    # Every shared object, module and program of the packages is the target's, by the target's objdump.
    file(GLOB_RECURSE binaries ${libdir}/*.so.* ${libdir}/*.so ${prefix}/bin/*)
    set(needed 0)
    foreach(binary IN LISTS binaries)
        if(IS_SYMLINK ${binary})
            continue()
        endif()
        execute_process(COMMAND ${OBJDUMP} -T ${binary} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        if(rc)
            message(FATAL_ERROR "${binary} is no object of the target (${OBJDUMP}):\n${err}")
        endif()
        string(REGEX MATCHALL "GLIBC_2\\.[0-9]+" versions "${out}")
        foreach(version IN LISTS versions)
            string(REPLACE "GLIBC_" "" version ${version})
            if(version VERSION_GREATER needed)
                set(needed ${version})
            endif()
        endforeach()
    endforeach()
    run("dpkg-deb -f ${runtime}" dpkg-deb -f ${runtime} Depends)
    if(NOT out MATCHES "libc6 \\(>= ([0-9.]+)\\)")
        message(FATAL_ERROR "the runtime package asks for no version of the C library: ${out}")
    endif()
    if(CMAKE_MATCH_1 VERSION_LESS needed)
        message(FATAL_ERROR "the runtime package asks for libc6 >= ${CMAKE_MATCH_1}; its binaries need ${needed}")
    endif()
    message("${ARCH}: ${binaries}; C library needed ${needed}, asked for ${CMAKE_MATCH_1}")

elseif(STEP STREQUAL "cmake-host")
    build_host(${WORK_DIR}/cmake-host)
    run_target("the host program" ${WORK_DIR}/cmake-host/host${exe})
    check_host_output()
    run_guide_example(${WORK_DIR}/cmake-host)

elseif(STEP STREQUAL "pkgconfig")
    if(KIND STREQUAL "deb")
        # The file names the prefix /usr: the scratch root stands for the system's root.
        set(ENV{PKG_CONFIG_SYSROOT_DIR} ${root})
        set(ENV{PKG_CONFIG_LIBDIR} ${libdir}/pkgconfig)
    else()
        # The unzipped folder is anywhere: the file finds it from its own place.
        unset(ENV{PKG_CONFIG_SYSROOT_DIR})
        set(ENV{PKG_CONFIG_LIBDIR} ${prefix}/lib/pkgconfig)
    endif()
    unset(ENV{PKG_CONFIG_PATH})
    run("pkg-config --modversion" pkg-config --modversion quorvel-zunta)
    string(STRIP "${out}" modversion)
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config says version '${modversion}', not '${VERSION}'")
    endif()
    run("pkg-config --cflags --libs" pkg-config --cflags --libs quorvel-zunta)
    separate_arguments(flags UNIX_COMMAND "${out}")
    message("pkg-config: ${out}")
    file(REMOVE_RECURSE ${WORK_DIR}/pkgconfig)
    file(MAKE_DIRECTORY ${WORK_DIR}/pkgconfig)
    run("compiling the host with pkg-config's flags" ${CXX} ${cxx_flags} -std=c++17
        ${SOURCE_DIR}/tests/host/host.cpp -o ${WORK_DIR}/pkgconfig/host${exe} ${flags})
    run_target("the host program" ${WORK_DIR}/pkgconfig/host${exe})
    check_host_output()
    # A copy, as a host takes it, compiled with pkg-config's flags alone.
    file(COPY ${SOURCE_DIR}/docs/examples/guide_example.cpp DESTINATION ${WORK_DIR}/pkgconfig)
    run("compiling the guide's example with pkg-config's flags" ${CXX} ${cxx_flags} -std=c++17
        ${WORK_DIR}/pkgconfig/guide_example.cpp -o ${WORK_DIR}/pkgconfig/guide_example${exe} ${flags})
    run_guide_example(${WORK_DIR}/pkgconfig)

elseif(STEP STREQUAL "install-prefix")
    # `cmake --install --prefix` into a folder that the loader does not search, and a host built there with
    # pkg-config as the guide says: linked with an rpath to the file's library folder, it runs on that folder's
    # library with no LD_LIBRARY_PATH (the loader's own report says which file it took).
    set(opt ${WORK_DIR}/opt/qz)
    file(REMOVE_RECURSE ${WORK_DIR}/opt)
    run("cmake --install --prefix ${opt}" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${opt})
    unset(ENV{PKG_CONFIG_SYSROOT_DIR})
    unset(ENV{PKG_CONFIG_PATH})
    set(ENV{PKG_CONFIG_LIBDIR} ${opt}/${LIBDIR}/pkgconfig)
    run("pkg-config --variable=libdir" pkg-config --variable=libdir quorvel-zunta)
    string(STRIP "${out}" opt_libdir)
    if(NOT opt_libdir STREQUAL "${opt}/${LIBDIR}")
        message(FATAL_ERROR "the installed pkg-config file names the library folder '${opt_libdir}', not ${opt}/${LIBDIR}")
    endif()
    run("pkg-config --cflags --libs" pkg-config --cflags --libs quorvel-zunta)
    separate_arguments(flags UNIX_COMMAND "${out}")
    run("compiling the host with pkg-config's flags and the rpath" ${CXX} ${cxx_flags} -std=c++17
        ${SOURCE_DIR}/tests/host/host.cpp -o ${WORK_DIR}/opt/host ${flags} -Wl,-rpath,${opt_libdir})
    string(REPLACE "|" ";" launcher "${LAUNCHER}")
    run("the host program" ${CMAKE_COMMAND} -E env --unset=LD_LIBRARY_PATH LD_DEBUG=libs ${launcher}
        ${WORK_DIR}/opt/host)
    check_host_output()
    if(NOT err MATCHES "calling init: ${opt_libdir}/libQuorvel_Zunta\\.so\\.${MAJOR}\n")
        message(FATAL_ERROR "the host did not run on ${opt_libdir}/libQuorvel_Zunta.so.${MAJOR}:\n${err}")
    endif()

elseif(STEP STREQUAL "tool")
    if(KIND STREQUAL "deb")
        set(zunta ${prefix}/bin/zunta)
        set(module ${libdir}/libQuorvel_Zunta.so.${VERSION})
    else()
        set(zunta ${prefix}/bin/zunta.exe)
        set(module Quorvel_Zunta.dll)
    endif()
    run_target("zunta --version" ${zunta} --version)
    message("${out}")
    if(NOT out MATCHES "^zunta ${VERSION} \\(Quorvel_Zunta module [^\n]*${module}\\)")
        message(FATAL_ERROR "zunta --version names another version or module file")
    endif()
    if(KIND STREQUAL "deb" AND WINDOWS AND DEFINED ENV{DISPLAY})
        # The picture module is loaded by file name from beside the installed library.
        set(picture ${WORK_DIR}/tool/demo.png)
        file(REMOVE_RECURSE ${WORK_DIR}/tool)
        file(MAKE_DIRECTORY ${WORK_DIR}/tool)
        run_target("zunta browse --screenshot" ${zunta} browse --screenshot ${picture} --size 320x200
                   ${SOURCE_DIR}/tools/demo/index.html)
        file(READ ${picture} signature LIMIT 8 HEX)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            message(FATAL_ERROR "zunta browse --screenshot wrote no PNG picture")
        endif()
    endif()

elseif(STEP STREQUAL "old-standard")
    # Asked for in CMAKE_CXX_STANDARD and CMAKE_CXX_FLAGS, C++14 gives way to the targets' cxx_std_17: the
    # host is warned, and builds and runs as C++17.
    string(STRIP "${CXX_FLAGS} -std=c++14" old_flags)
    build_host(${WORK_DIR}/old-standard/raised -DCMAKE_CXX_STANDARD=14 "-DCMAKE_CXX_FLAGS=${old_flags}")
    string(REGEX REPLACE "[ \n]+" " " said "${err}") # CMake wraps long messages
    string(CONCAT warning "Quorvel_Zunta needs C\\+\\+17 or later, but this project asks for an older standard "
                          "\\(CMAKE_CXX_STANDARD is 14; -std=c\\+\\+14 is in CMAKE_CXX_FLAGS\\)")
    if(NOT said MATCHES "${warning}")
        message(FATAL_ERROR "a host asking for C++14 was not warned:\n${err}")
    endif()
    run_target("the host program" ${WORK_DIR}/old-standard/raised/host${exe})
    check_host_output()
    # In the compile options C++14 would win over cxx_std_17: the host is refused, before a compile.
    # expect_refused(NAME DETAIL LINES...): a project of these lines is refused with the message and DETAIL.
    function(expect_refused name detail)
        string(CONCAT body ${ARGN})
        set(dir ${WORK_DIR}/old-standard/${name})
        file(REMOVE_RECURSE ${dir})
        file(WRITE ${dir}/old.cpp "int main() { return 0; }\n")
        file(WRITE ${dir}/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)\nproject(OldHost LANGUAGES CXX)\n"
                                         "${body}\n")
        set(toolchain)
        if(TOOLCHAIN)
            set(toolchain -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -S ${dir} -B ${dir}/build -G Ninja -DCMAKE_PREFIX_PATH=${prefix}
                                ${toolchain}
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
        string(REGEX REPLACE "[ \n]+" " " said "${err}")
        if(NOT rc OR NOT said MATCHES "Quorvel_Zunta needs C\\+\\+17 or later" OR NOT said MATCHES "${detail}")
            message(FATAL_ERROR "a host with C++14 in its ${name} compile options was not refused (${rc}):\n"
                                "${out}\n${err}")
        endif()
    endfunction()
    expect_refused(directory "-std=gnu\\+\\+14 is in the compile options of"
                   "add_compile_options(-Wall -std=gnu++14)\n"
                   "find_package(Quorvel_Zunta REQUIRED)\n")
    expect_refused(target "the target old links it with -std=c\\+\\+14 in its compile options"
                   "find_package(Quorvel_Zunta REQUIRED)\n"
                   "add_executable(old old.cpp)\n"
                   "target_link_libraries(old PRIVATE Quorvel_Zunta::Quorvel_Zunta)\n"
                   "target_compile_options(old PRIVATE -std=c++14)\n")
    # A host without CMake: the headers say it themselves.
    execute_process(COMMAND ${CXX} ${cxx_flags} -std=c++14 -fsyntax-only -I ${prefix}/include
                            ${SOURCE_DIR}/tests/host/host.cpp
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCH "error: [^\n]*" first "${err}")
    # g++ writes `error: #error "text"`, clang `error: "text"`.
    if(NOT rc OR NOT first MATCHES "error: (#error )?\"?Quorvel_Zunta needs C\\+\\+17 or later")
        message(FATAL_ERROR "compiled as C++14, the first error is not the headers' own:\n${err}")
    endif()

elseif(STEP STREQUAL "standards")
    # The test writes the list of includes; tests/host/every_header.cpp adds a host's own classes.
    set(dir ${WORK_DIR}/standards)
    file(REMOVE_RECURSE ${dir})
    file(STRINGS ${HEADER_LIST} headers)
    set(includes "")
    foreach(header IN LISTS headers)
        string(APPEND includes "#include <${header}>\n")
    endforeach()
    file(WRITE ${dir}/every_installed_header.h "${includes}")
    set(failures "")
    set(passed)
    foreach(compiler IN LISTS HOST_COMPILERS)
        string(REPLACE "|" ";" options "${compiler}")
        list(POP_FRONT options name)
        find_program(program ${name} NO_CACHE)
        if(NOT program)
            string(APPEND failures "${name}: not found (scripts/setup.sh linux installs it)\n")
            continue()
        endif()
        foreach(standard IN ITEMS c++17 c++20 c++23)
            # A compiler that predates the name knows the standard as c++2b (clang 14).
            if(standard STREQUAL "c++23")
                execute_process(COMMAND ${program} ${options} -std=c++23 -fsyntax-only -x c++ /dev/null
                                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
                if(rc)
                    set(standard c++2b)
                endif()
            endif()
            string(JOIN " " what ${name} ${options} -std=${standard})
            execute_process(COMMAND ${program} ${options} -std=${standard} -Wall -Wextra -Wpedantic -Werror
                                    -I ${prefix}/include -I ${dir}
                                    -c ${SOURCE_DIR}/tests/host/every_header.cpp -o ${dir}/${name}-${standard}.o
                            RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
            if(rc)
                string(APPEND failures "${what}:\n${out}${err}\n")
            else()
                list(APPEND passed "${what}")
            endif()
        endforeach()
        unset(program)
    endforeach()
    list(LENGTH headers count)
    list(JOIN passed ", " passed)
    message("${count} installed headers compiled cleanly by: ${passed}")
    if(failures)
        message(FATAL_ERROR "the installed headers fail in a host:\n${failures}")
    endif()

elseif(STEP STREQUAL "find-routes")
    # The ways the guide gives a cross host to find the unzipped package (cmake-host covers CMAKE_PREFIX_PATH with
    # this project's toolchain), and the one that does not work under a toolchain that searches its roots only.
    set(typical ${WORK_DIR}/find-routes/toolchain-typical.cmake)
    file(WRITE ${typical} "include(${TOOLCHAIN})\nset(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)\n")
    file(WRITE ${WORK_DIR}/find-routes/toolchain-rooted.cmake
         "include(${typical})\nlist(APPEND CMAKE_FIND_ROOT_PATH ${prefix})\n")
    file(WRITE ${WORK_DIR}/find-routes/CMakeLists.txt
         "cmake_minimum_required(VERSION 3.25)\nproject(FindHost LANGUAGES CXX)\n"
         "find_package(Quorvel_Zunta ${VERSION} CONFIG)\n"
         "message(STATUS \"found: \${Quorvel_Zunta_FOUND} \${Quorvel_Zunta_DIR}\")\n")
    set(routes "rooted|1|-DCMAKE_TOOLCHAIN_FILE=${WORK_DIR}/find-routes/toolchain-rooted.cmake"
               "root-option|1|-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}|-DCMAKE_FIND_ROOT_PATH=${prefix}"
               "prefix-under-roots-only|0|-DCMAKE_TOOLCHAIN_FILE=${typical}|-DCMAKE_PREFIX_PATH=${prefix}")
    foreach(route IN LISTS routes)
        string(REPLACE "|" ";" options "${route}")
        list(POP_FRONT options name found)
        run("configuring a host found through ${name}" ${CMAKE_COMMAND} -S ${WORK_DIR}/find-routes
            -B ${WORK_DIR}/find-routes/${name} -G Ninja ${options})
        if(found AND NOT out MATCHES "found: 1 ${prefix}/lib/cmake/Quorvel_Zunta")
            message(FATAL_ERROR "${name}: the package was not found:\n${out}")
        elseif(NOT found AND NOT out MATCHES "found: 0")
            message(FATAL_ERROR "${name}: the package was found, so the guide's advice is out of date:\n${out}")
        endif()
    endforeach()

elseif(STEP STREQUAL "terms")
    # The project's terms (TERMS) reach a host the same way from every package: the Debian packages' copyright
    # file in Debian's machine-readable format, with the terms as its licence text; the zip's TERMS.txt beside
    # its README, and the tool's manual as text.
    file(READ ${SOURCE_DIR}/TERMS terms)
    if(NOT terms MATCHES "^Copyright ([^\n]+)\\.\n\n(.+[^\n])\n*$")
        message(FATAL_ERROR "TERMS does not begin with its copyright line")
    endif()
    set(holders "${CMAKE_MATCH_1}")
    set(terms_text "${CMAKE_MATCH_2}")
    if(KIND STREQUAL "deb")
        file(READ ${prefix}/share/doc/${runtime_package}/copyright copyright)
        foreach(package IN ITEMS ${backend_package} ${tool_package} ${dev_package})
            file(READ ${prefix}/share/doc/${package}/copyright other)
            if(NOT other STREQUAL copyright)
                message(FATAL_ERROR "${package}'s copyright file differs from ${runtime_package}'s")
            endif()
        endforeach()
        # Paragraphs, each a list of fields with their continuation lines.
        string(REGEX REPLACE "\n\n+" "\n\n" copyright "${copyright}")
        string(REPLACE ";" "\\;" copyright "${copyright}")
        string(REPLACE "\n\n" ";" paragraphs "${copyright}")
        list(POP_FRONT paragraphs header)
        if(NOT header MATCHES "^Format: https://www\\.debian\\.org/doc/packaging-manuals/copyright-format/1\\.0/\n"
           OR NOT header MATCHES "(^|\n)Upstream-Name: Quorvel_Zunta(\n|$)")
            message(FATAL_ERROR "the copyright file is not in Debian's machine-readable format:\n${header}")
        endif()
        set(files_paragraph "Files: *\nCopyright: ${holders}\nLicense: proprietary")
        set(licence_text)
        set(files_seen 0)
        foreach(paragraph IN LISTS paragraphs)
            string(REGEX REPLACE "\n$" "" paragraph "${paragraph}")
            if(paragraph MATCHES "^License: proprietary\n(.*)$")
                string(REGEX REPLACE "(^|\n) \\.(\n|$)" "\\1\\2" body "${CMAKE_MATCH_1}")
                string(REGEX REPLACE "(^|\n) " "\\1" body "${body}")
                set(licence_text "${body}")
            elseif(paragraph STREQUAL files_paragraph)
                math(EXPR files_seen "${files_seen} + 1")
            else()
                message(FATAL_ERROR "the copyright file holds a paragraph other than '${files_paragraph}' and "
                                    "the licence's:\n${paragraph}")
            endif()
        endforeach()
        if(NOT files_seen EQUAL 1)
            message(FATAL_ERROR "the copyright file does not say once that every file is under these terms")
        endif()
        if(NOT licence_text STREQUAL terms_text)
            message(FATAL_ERROR "the copyright file's licence text is not TERMS:\n${licence_text}")
        endif()
    else()
        file(READ ${prefix}/TERMS.txt zipped_terms)
        if(NOT zipped_terms STREQUAL terms)
            message(FATAL_ERROR "the zip's TERMS.txt is not TERMS")
        endif()
        file(READ ${prefix}/README.txt readme)
        if(NOT readme MATCHES "TERMS\\.txt" OR NOT readme MATCHES "doc\\\\zunta\\.txt" OR readme MATCHES "@")
            message(FATAL_ERROR "the zip's README does not name its terms and manual, or was not filled in:\n${readme}")
        endif()
        # Every file of bin is named, and every mingw runtime DLL has its terms beside the README.
        file(GLOB programs RELATIVE ${prefix}/bin ${prefix}/bin/*)
        file(GLOB runtime_terms ${prefix}/doc/mingw-runtime/*.txt)
        foreach(program IN LISTS programs)
            string(FIND "${readme}" "bin\\${program}" at)
            if(at LESS 0)
                message(FATAL_ERROR "the zip's README does not name bin\\${program}")
            endif()
            if(program MATCHES "^lib.*\\.dll$" AND NOT runtime_terms)
                message(FATAL_ERROR "the zip carries ${program} without the mingw runtime's terms")
            endif()
        endforeach()
        foreach(file IN LISTS runtime_terms)
            file(READ ${file} text)
            if(NOT text MATCHES "(Copyright|copyright)")
                message(FATAL_ERROR "${file} states no copyright")
            endif()
        endforeach()
        # The manual: the page's text, with nothing left of the formatter's requests or of its emphasis.
        file(READ ${prefix}/doc/zunta.txt manual)
        if(NOT manual MATCHES "^ZUNTA\\(1\\)" OR NOT manual MATCHES "\nNAME\n +zunta - "
           OR NOT manual MATCHES "\nSYNOPSIS\n")
            message(FATAL_ERROR "doc/zunta.txt is not the tool's manual:\n${manual}")
        endif()
        string(ASCII 8 backspace)
        string(ASCII 27 escape)
        string(FIND "${manual}" "${backspace}" at_backspace)
        string(FIND "${manual}" "${escape}" at_escape)
        if(NOT at_backspace EQUAL -1 OR NOT at_escape EQUAL -1 OR manual MATCHES "\n\\.[A-Za-z]|\\\\f")
            message(FATAL_ERROR "doc/zunta.txt holds formatting that a reader sees raw")
        endif()
    endif()

elseif(STEP STREQUAL "changelog")
    # The packages' changelog is dated by the sources (cmake/DebianChangelog.cmake), never by the clock, so two
    # builds of one commit make the same packages.
    find_program(gzip_program gzip REQUIRED)
    function(changelog_text gz out)
        execute_process(COMMAND ${gzip_program} -dc ${gz} OUTPUT_VARIABLE text COMMAND_ERROR_IS_FATAL ANY)
        set(${out} "${text}" PARENT_SCOPE)
    endfunction()
    function(date_of epoch out)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -d @${epoch} "+%a, %d %b %Y %H:%M:%S +0000"
                        OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        set(${out} "${date}" PARENT_SCOPE)
    endfunction()
    # write_changelog(NAME SOURCE ENV...): the script's changelog for the sources in SOURCE, run with ENV.
    function(write_changelog name source)
        set(gz ${WORK_DIR}/changelog/${name}/changelog.gz)
        run("the changelog of ${name}" ${CMAKE_COMMAND} -E env ${ARGN} ${CMAKE_COMMAND} -DSOURCE_DIR=${source}
            -DVERSION=${VERSION} "-DMAINTAINER=Maintainer <m@example.org>" -DGZIP=${gzip_program} -DOUTPUT=${gz}
            -P ${SOURCE_DIR}/cmake/DebianChangelog.cmake)
    endfunction()
    file(REMOVE_RECURSE ${WORK_DIR}/changelog)
    # A tree outside git: its version file, with a time of its own.
    set(unpacked ${WORK_DIR}/changelog/unpacked)
    file(COPY ${SOURCE_DIR}/CMakeLists.txt DESTINATION ${unpacked})
    run("touch" touch -d @1700000000 ${unpacked}/CMakeLists.txt)
    run("git log" git -C ${SOURCE_DIR} log -1 --format=%ct)
    string(STRIP "${out}" commit_epoch)
    date_of(${commit_epoch} commit_date)
    # name|sources|expected date|environment
    set(cases "commit|${SOURCE_DIR}|${commit_date}|--unset=SOURCE_DATE_EPOCH"
              "commit-again|${SOURCE_DIR}|${commit_date}|--unset=SOURCE_DATE_EPOCH"
              "epoch|${SOURCE_DIR}|Fri, 02 Jan 1970 00:00:00 +0000|SOURCE_DATE_EPOCH=86400"
              "outside-git|${unpacked}|Tue, 14 Nov 2023 22:13:20 +0000|--unset=SOURCE_DATE_EPOCH|GIT_CEILING_DIRECTORIES=${WORK_DIR}/changelog")
    foreach(case IN LISTS cases)
        string(REPLACE "|" ";" fields "${case}")
        list(POP_FRONT fields name source expected)
        write_changelog(${name} ${source} ${fields})
        changelog_text(${WORK_DIR}/changelog/${name}/changelog.gz text)
        string(REGEX MATCH "\n -- ([^\n]+)\n$" trailer "${text}")
        if(NOT CMAKE_MATCH_1 STREQUAL "Maintainer <m@example.org>  ${expected}")
            message(FATAL_ERROR "${name}: the changelog is not dated ${expected}:\n${text}")
        endif()
        # A second later, the same bytes.
        if(name STREQUAL "commit")
            run("waiting" ${CMAKE_COMMAND} -E sleep 1.1)
        endif()
    endforeach()
    file(SHA256 ${WORK_DIR}/changelog/commit/changelog.gz first)
    file(SHA256 ${WORK_DIR}/changelog/commit-again/changelog.gz second)
    if(NOT first STREQUAL second)
        message(FATAL_ERROR "two changelogs of one commit differ")
    endif()
    # The packages' own: dated by SOURCE_DATE_EPOCH where the build set it, else by the commit.
    set(package_epoch ${commit_epoch})
    if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
        set(package_epoch $ENV{SOURCE_DATE_EPOCH})
    endif()
    date_of(${package_epoch} package_date)
    foreach(package IN ITEMS ${runtime_package} ${backend_package} ${tool_package} ${dev_package})
        changelog_text(${prefix}/share/doc/${package}/changelog.gz text)
        string(REGEX MATCH "\n -- [^\n]+  ([^\n]+)\n$" trailer "${text}")
        set(date "${CMAKE_MATCH_1}")
        if(NOT date STREQUAL package_date OR NOT text MATCHES "^quorvel-zunta \\(${VERSION}\\) ")
            message(FATAL_ERROR "${package}: the changelog is not dated ${package_date}:\n${text}")
        endif()
    endforeach()

elseif(STEP STREQUAL "lintian")
    # Errors, warnings and pedantic notes alike; a tag the packages must carry is overridden in the package
    # with its reason, and then lintian is silent about it.
    file(GLOB packages ${WORK_DIR}/packages/*.deb)
    execute_process(COMMAND lintian --pedantic ${packages} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    message("${out}")
    if(out MATCHES "(^|\n)[EWP]: " OR NOT rc EQUAL 0)
        message(FATAL_ERROR "lintian --pedantic reports something (${rc}):\n${out}\n${err}")
    endif()

else()
    message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
