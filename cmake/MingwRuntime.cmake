# The mingw runtime DLLs (libstdc++, libgcc, winpthread) are shared by the module, the class library and their
# hosts, so that exceptions and the C++ runtime state are one across the DLLs. Copy them beside the binaries.
# Their names depend on the target (libgcc's carries its unwinding model: libgcc_s_dw2-1.dll on i686,
# libgcc_s_seh-1.dll on x86_64), so the compiler is asked where its files are rather than told their names.

# The full path of one of the compiler's files; an error when neither the compiler nor the sysroot has it.
function(_qz_mingw_file out name)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
                    OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${_path}" OR NOT EXISTS "${_path}")
        # The compiler answers the bare name for a file outside its own search path; look in the sysroot.
        set(_path "")
        foreach(_root IN LISTS CMAKE_FIND_ROOT_PATH)
            if(EXISTS "${_root}/lib/${name}")
                set(_path "${_root}/lib/${name}")
                break()
            endif()
        endforeach()
        if(NOT _path)
            message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${name}")
        endif()
    endif()
    get_filename_component(_path "${_path}" ABSOLUTE)
    set(${out} "${_path}" PARENT_SCOPE)
endfunction()

_qz_mingw_file(_qz_stdcxx libstdc++-6.dll)
_qz_mingw_file(_qz_pthread libwinpthread-1.dll)
# libgcc's DLL lies beside the compiler's static libgcc, whatever its exception model calls it.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE _qz_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(_qz_libgcc_dir "${_qz_libgcc}" DIRECTORY)
file(GLOB _qz_gcc "${_qz_libgcc_dir}/libgcc_s_*.dll")
list(LENGTH _qz_gcc _qz_gcc_count)
if(NOT _qz_gcc_count EQUAL 1)
    message(FATAL_ERROR "expected one libgcc_s_*.dll beside ${_qz_libgcc}, found: '${_qz_gcc}'")
endif()

set(QZ_MINGW_RUNTIME_DLLS)
foreach(_dll IN ITEMS ${_qz_stdcxx} ${_qz_gcc} ${_qz_pthread})
    file(COPY ${_dll} DESTINATION ${CMAKE_BINARY_DIR}/bin)
    list(APPEND QZ_MINGW_RUNTIME_DLLS ${_dll})
endforeach()

# What cmake/wine-run.sh and scripts/wine-prefix.sh read from the cache: the kind of wine prefix and loader the
# tree's programs need (a 32-bit prefix refuses 64-bit programs).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QZ_WINEARCH win64 CACHE INTERNAL "wine prefix architecture the programs of this tree need")
else()
    set(QZ_WINEARCH win32 CACHE INTERNAL "wine prefix architecture the programs of this tree need")
endif()
