# The mingw runtime DLLs (libstdc++, libgcc, winpthread) are shared by the module, the class library and their
# hosts, so that exceptions and the C++ runtime state are one across the DLLs. Copy them beside the binaries.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE _qz_stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libgcc_s_dw2-1.dll
                OUTPUT_VARIABLE _qz_gcc OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE _qz_pthread OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QZ_MINGW_RUNTIME_DLLS)
foreach(_dll IN ITEMS ${_qz_stdcxx} ${_qz_gcc} ${_qz_pthread})
    if(NOT IS_ABSOLUTE "${_dll}" OR NOT EXISTS "${_dll}")
        # The compiler answers a bare name for files outside its own search path; look in the sysroot.
        get_filename_component(_name "${_dll}" NAME)
        file(GLOB _found /usr/${QZ_MINGW_PREFIX}/lib/${_name} /usr/lib/gcc/${QZ_MINGW_PREFIX}/*-posix/${_name})
        list(GET _found 0 _dll)
    endif()
    file(COPY ${_dll} DESTINATION ${CMAKE_BINARY_DIR}/bin)
    list(APPEND QZ_MINGW_RUNTIME_DLLS ${_dll})
endforeach()
