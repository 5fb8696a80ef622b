# The Windows zip's documents, beside the prefix's folders (cmake/Packaging.cmake): the README (what the zip
# holds, how a host builds and runs with it), the project's terms, the tool's manual as text, and the terms of
# the mingw runtime DLLs, the copyright files of the Debian packages that they come from.
get_filename_component(QZ_ZIP_COMPILER ${CMAKE_CXX_COMPILER} NAME)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QZ_ZIP_PROCESSOR "64-bit (${CMAKE_SYSTEM_PROCESSOR})")
else()
    set(QZ_ZIP_PROCESSOR "32-bit (${CMAKE_SYSTEM_PROCESSOR})")
endif()
set(QZ_ZIP_RUNTIME_LINES "")
set(_qz_runtime_names)
set(_qz_runtime_packages)
foreach(_qz_dll IN LISTS QZ_MINGW_RUNTIME_DLLS)
    get_filename_component(_qz_name ${_qz_dll} NAME)
    string(APPEND QZ_ZIP_RUNTIME_LINES "  bin\\${_qz_name}")
    string(LENGTH "${_qz_name}" _qz_length)
    math(EXPR _qz_pad "28 - ${_qz_length}")
    if(_qz_pad LESS 1)
        set(_qz_pad 1)
    endif()
    string(REPEAT " " ${_qz_pad} _qz_spaces)
    string(APPEND QZ_ZIP_RUNTIME_LINES "${_qz_spaces}the mingw runtime (below)\n")
    list(APPEND _qz_runtime_names ${_qz_name})
    file(REAL_PATH ${_qz_dll} _qz_real)
    execute_process(COMMAND dpkg-query -S ${_qz_real} RESULT_VARIABLE _qz_rc OUTPUT_VARIABLE _qz_owner
                    ERROR_QUIET)
    if(_qz_rc OR NOT _qz_owner MATCHES "^([^:, ]+)")
        message(FATAL_ERROR "no Debian package holds ${_qz_real}: the zip would carry it without its terms")
    endif()
    list(APPEND _qz_runtime_packages ${CMAKE_MATCH_1})
endforeach()
string(REGEX REPLACE "\n$" "" QZ_ZIP_RUNTIME_LINES "${QZ_ZIP_RUNTIME_LINES}")
list(POP_BACK _qz_runtime_names _qz_last)
list(JOIN _qz_runtime_names ", " QZ_ZIP_RUNTIME_NAMES)
set(QZ_ZIP_RUNTIME_NAMES "${QZ_ZIP_RUNTIME_NAMES} and ${_qz_last}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION . COMPONENT Runtime)
install(FILES ${PROJECT_SOURCE_DIR}/TERMS DESTINATION . RENAME TERMS.txt COMPONENT Runtime)
list(REMOVE_DUPLICATES _qz_runtime_packages)
foreach(_qz_package IN LISTS _qz_runtime_packages)
    install(FILES /usr/share/doc/${_qz_package}/copyright DESTINATION doc/mingw-runtime
            RENAME ${_qz_package}.txt COMPONENT Runtime)
endforeach()
# The manual page as plain text: no hyphenation, so that every hyphen in it is one a reader can type.
find_program(QZ_GROFF groff REQUIRED)
set(_qz_manual ${PROJECT_BINARY_DIR}/packaging/zunta.txt)
add_custom_command(OUTPUT ${_qz_manual}
                   COMMAND sh -c "exec \"$0\" -k -man -Tutf8 -P-cbou -rHY=0 \"$1\" > \"$2\""
                           ${QZ_GROFF} ${PROJECT_SOURCE_DIR}/tools/zunta.1 ${_qz_manual}
                   DEPENDS ${PROJECT_SOURCE_DIR}/tools/zunta.1
                   COMMENT "The tool's manual as text (${_qz_manual})"
                   VERBATIM)
add_custom_target(qz_manual_text ALL DEPENDS ${_qz_manual})
install(FILES ${_qz_manual} DESTINATION doc COMPONENT Tool)
