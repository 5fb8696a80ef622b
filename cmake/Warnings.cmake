# One warning set for the project's own targets on both targets. Whether warnings are errors is CMake's own
# switch, CMAKE_COMPILE_WARNING_AS_ERROR (ON in every preset, so CI's builds fail on a warning; `cmake
# --compile-no-warning-as-error` turns it off for one configure). It makes every target of the tree -Werror,
# so third-party code built here turns it off for its targets (cmake/Testing.cmake: GoogleTest).
function(qz_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wcast-align
                                             -Wformat=2 -Wundef)
endfunction()
