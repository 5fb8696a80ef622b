# Checks that the zunta tool includes, of the library's headers, only those that the packages install: its
# sources (SOURCES) and the tool's own headers they include, followed from there. An include is the tool's
# own (tools/...), one of the installed list (HEADER_LIST: the paths a host writes), or a build helper that
# is no part of the library's interface (listed below with its reason); anything else is an internal header
# that a host of the package would not have.
cmake_minimum_required(VERSION 3.25)

# LeakSanitizer's list of the GUI libraries' own allocations, for sanitizer builds of programs that make
# windows; not the library's interface, and no host needs it.
# The names of the standard string keys of a version resource, in the one order that the reader, its probe
# and the tool's output share: compile-time data of the resource format, no part of any library's interface.
set(build_helpers classlib/internal/GuiLeakSuppressions_gtk.h fileinfo/internal/VersionStringKeys.h)

file(STRINGS ${HEADER_LIST} installed)
set(pending ${SOURCES})
set(seen)
set(internal)
while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
        continue()
    endif()
    list(APPEND seen ${file})
    if(NOT EXISTS ${file})
        message(FATAL_ERROR "no such source: ${file}")
    endif()
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
        if(header MATCHES "^tools/")
            list(APPEND pending ${SOURCE_DIR}/${header})
        elseif(NOT header IN_LIST installed AND NOT header IN_LIST build_helpers)
            file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
            list(APPEND internal "${name}: ${header}")
        endif()
    endforeach()
endwhile()
list(LENGTH seen count)
if(count LESS 2)
    message(FATAL_ERROR "no tool sources were read (${SOURCES})")
endif()
if(internal)
    list(JOIN internal "\n  " internal)
    message(FATAL_ERROR "the tool includes headers that the packages do not install (cmake/PublicHeaders.cmake):"
                        "\n  ${internal}")
endif()
message("${count} files of the tool include only installed headers")
