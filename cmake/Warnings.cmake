# One warning set for the project's own targets on both targets.
function(qz_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
                                             -Wformat=2 -Wundef)
    if(QZ_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
