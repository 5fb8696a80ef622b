# Writes a package's changelog.gz (a native package's changelog, gzip -9n), run when the package is installed
# (cmake/Packaging.cmake) so that it dates the sources being packaged:
#   cmake -DSOURCE_DIR=... -DVERSION=... -DMAINTAINER=... -DGZIP=... -DOUTPUT=.../changelog.gz -P DebianChangelog.cmake
# The date is SOURCE_DATE_EPOCH when set, else the time of the commit checked out in SOURCE_DIR, else (a source
# tree outside git, such as an unpacked archive, which keeps the times of its files) the modification time of
# SOURCE_DIR/CMakeLists.txt, the file that holds the version. Two runs on one commit write the same bytes.
cmake_minimum_required(VERSION 3.25)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "")
    find_program(git_program git)
    if(git_program)
        execute_process(COMMAND ${git_program} -C ${SOURCE_DIR} log -1 --format=%ct RESULT_VARIABLE rc
                        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(rc OR NOT epoch MATCHES "^[0-9]+$")
            set(epoch "")
        endif()
    endif()
    if(epoch STREQUAL "")
        file(TIMESTAMP ${SOURCE_DIR}/CMakeLists.txt epoch "%s" UTC)
    endif()
endif()
# string(TIMESTAMP) formats the time SOURCE_DATE_EPOCH names.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)

get_filename_component(folder ${OUTPUT} DIRECTORY)
get_filename_component(name ${OUTPUT} NAME_WLE)
file(MAKE_DIRECTORY ${folder})
file(WRITE ${folder}/${name}
     "quorvel-zunta (${VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${VERSION}.\n\n"
     " -- ${MAINTAINER}  ${date}\n")
execute_process(COMMAND ${GZIP} -9nf ${folder}/${name} COMMAND_ERROR_IS_FATAL ANY)
