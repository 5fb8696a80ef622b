# The packages as a host engineer gets them, one step per run (cmake -P, STEP=...):
#   build        cpack in the build tree, then the packages unpacked into a scratch root (dpkg -x / unzip)
#   headers      the unpacked include folder holds exactly the public headers (cmake/PublicHeaders.cmake)
#   architecture (deb) both packages are for ARCH (dpkg-deb's field and file name), their libraries are in
#                the target's multiarch folder and are objects of the target's processor, and the C library
#                version the runtime package asks for covers every symbol version its binaries need
#   cmake-host   tests/host configured with find_package(Quorvel_Zunta) against the scratch root, built, run
#   pkgconfig    (deb) tests/host built with `pkg-config --cflags --libs quorvel-zunta` alone, run
#   tool         the packaged zunta tool: --version, and (deb, with a display) a picture through its module
#   old-standard a C++14 host is told that the headers need C++17: warned where CMake compiles it as C++17
#                anyway, refused where it would not, and by the headers themselves without CMake
#   find-routes  (zip) the other ways README gives a cross host to find the unzipped package
#   lintian      (deb) lintian on both packages reports no error
# Every compile sees the scratch root and the system only, never the source tree's headers.
#
# Inputs: STEP, KIND (deb or zip), SOURCE_DIR, BUILD_DIR, WORK_DIR, VERSION, MAJOR, ARCH (Debian's name),
# PROCESSOR, LIBDIR (the library folder under the prefix), CXX (the target's compiler), CPACK,
# HEADER_LIST (a file of the expected include paths), OBJDUMP (the target's), WINDOWS (the library makes
# windows), LAUNCHER (how a program of the target is started here, words joined by '|'; empty: as it is), and
# for zip or a cross build TOOLCHAIN (the host's toolchain file).
cmake_minimum_required(VERSION 3.25)

set(root ${WORK_DIR}/root)
if(KIND STREQUAL "deb")
    set(prefix ${root}/usr)
    set(libdir ${prefix}/${LIBDIR})
else()
    set(prefix ${root}/Quorvel_Zunta-${VERSION}-windows-${PROCESSOR})
    set(libdir ${prefix}/bin)
endif()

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
    # The window back end is found beside the installed class library (on Linux loaded by file name).
    if(WINDOWS AND DEFINED ENV{DISPLAY} AND NOT out MATCHES "host: window made")
        message(FATAL_ERROR "the installed class library made no window")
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
        set(expected libquorvel-zunta-dev_${VERSION}_${ARCH}.deb libquorvel-zunta${MAJOR}_${VERSION}_${ARCH}.deb)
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
    file(GLOB_RECURSE found RELATIVE ${prefix}/include/Quorvel_Zunta ${prefix}/include/Quorvel_Zunta/*)
    list(SORT expected)
    list(SORT found)
    set(extra ${found})
    list(REMOVE_ITEM extra ${expected})
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    if(extra OR missing)
        message(FATAL_ERROR "installed headers differ from cmake/PublicHeaders.cmake: not listed '${extra}', "
                            "missing '${missing}'")
    endif()
    file(GLOB dirs LIST_DIRECTORIES true ${prefix}/include/*)
    if(NOT dirs STREQUAL "${prefix}/include/Quorvel_Zunta")
        message(FATAL_ERROR "the include folder holds more than Quorvel_Zunta: ${dirs}")
    endif()

elseif(STEP STREQUAL "architecture")
    file(GLOB packages ${WORK_DIR}/packages/*.deb)
    foreach(package IN LISTS packages)
        run("dpkg-deb -f ${package}" dpkg-deb -f ${package} Architecture)
        string(STRIP "${out}" architecture)
        if(NOT architecture STREQUAL ARCH OR NOT package MATCHES "_${ARCH}\\.deb$")
            message(FATAL_ERROR "${package} is for '${architecture}', not ${ARCH}")
        endif()
        run("dpkg-deb -c ${package}" dpkg-deb -c ${package})
        if(NOT out MATCHES "\\./usr/${LIBDIR}/libQuorvel_Zunta")
            message(FATAL_ERROR "${package} holds no library in usr/${LIBDIR}:\n${out}")
        endif()
    endforeach()
    # Every shared object and program of the runtime package is the target's, by the target's objdump.
    file(GLOB binaries ${libdir}/*.so.* ${prefix}/bin/*)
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
    file(GLOB runtime ${WORK_DIR}/packages/libquorvel-zunta${MAJOR}_*.deb)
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
    if(KIND STREQUAL "deb")
        run_target("the host program" ${WORK_DIR}/cmake-host/host)
    else()
        run_target("the host program" ${WORK_DIR}/cmake-host/host.exe)
    endif()
    check_host_output()

elseif(STEP STREQUAL "pkgconfig")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} ${root})
    set(ENV{PKG_CONFIG_LIBDIR} ${libdir}/pkgconfig)
    unset(ENV{PKG_CONFIG_PATH})
    run("pkg-config --modversion" pkg-config --modversion quorvel-zunta)
    string(STRIP "${out}" modversion)
    if(NOT modversion STREQUAL VERSION)
        message(FATAL_ERROR "pkg-config says version '${modversion}', not '${VERSION}'")
    endif()
    run("pkg-config --cflags --libs" pkg-config --cflags --libs quorvel-zunta)
    separate_arguments(flags UNIX_COMMAND "${out}")
    message("pkg-config: ${out}")
    file(MAKE_DIRECTORY ${WORK_DIR}/pkgconfig)
    run("compiling the host with pkg-config's flags" ${CXX} -std=c++17 ${SOURCE_DIR}/tests/host/host.cpp
        -o ${WORK_DIR}/pkgconfig/host ${flags})
    run_target("the host program" ${WORK_DIR}/pkgconfig/host)
    check_host_output()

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
    build_host(${WORK_DIR}/old-standard/raised -DCMAKE_CXX_STANDARD=14 -DCMAKE_CXX_FLAGS=-std=c++14)
    string(REGEX REPLACE "[ \n]+" " " said "${err}") # CMake wraps long messages
    string(CONCAT warning "Quorvel_Zunta needs C\\+\\+17 or later, but this project asks for an older standard "
                          "\\(CMAKE_CXX_STANDARD is 14; -std=c\\+\\+14 is in CMAKE_CXX_FLAGS\\)")
    if(NOT said MATCHES "${warning}")
        message(FATAL_ERROR "a host asking for C++14 was not warned:\n${err}")
    endif()
    if(KIND STREQUAL "deb")
        run_target("the host program" ${WORK_DIR}/old-standard/raised/host)
    else()
        run_target("the host program" ${WORK_DIR}/old-standard/raised/host.exe)
    endif()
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
    execute_process(COMMAND ${CXX} -std=c++14 -fsyntax-only -I ${prefix}/include/Quorvel_Zunta
                            ${SOURCE_DIR}/tests/host/host.cpp
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCH "error: [^\n]*" first "${err}")
    if(NOT rc OR NOT first MATCHES "#error \"?Quorvel_Zunta needs C\\+\\+17 or later")
        message(FATAL_ERROR "compiled as C++14, the first error is not the headers' own:\n${err}")
    endif()

elseif(STEP STREQUAL "find-routes")
    # The ways README gives a cross host to find the unzipped package (cmake-host covers CMAKE_PREFIX_PATH with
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
            message(FATAL_ERROR "${name}: the package was found, so README's advice is out of date:\n${out}")
        endif()
    endforeach()

elseif(STEP STREQUAL "lintian")
    file(GLOB packages ${WORK_DIR}/packages/*.deb)
    execute_process(COMMAND lintian ${packages} OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${out}")
    if(out MATCHES "(^|\n)E: ")
        message(FATAL_ERROR "lintian reports errors")
    endif()

else()
    message(FATAL_ERROR "unknown STEP '${STEP}'")
endif()
