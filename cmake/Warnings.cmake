# Every target of the project warns alike. Warnings become errors only when
# asked (scripts/test and CI do): a packager's build, another distribution or a
# newer compiler must not fail on a warning nobody here has seen yet.
option(KVX_WERROR "Treat compiler warnings as errors" OFF)

function(kvx_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${KVX_WERROR}>:-Werror>)
endfunction()
