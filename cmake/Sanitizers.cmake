if(KVX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Fuzz builds instrument every target for coverage; the fuzz programs add libFuzzer's main.
# UBSan's pointer-overflow and alignment checks stay out of them: the coverage
# instrumentation traces each check's comparison as if it were the program's
# own, which made decoding a packet fourteen times slower and teaches the fuzzer
# nothing. ASan still catches every access out of bounds, and the sanitizer
# build of the test suite keeps both checks.
if(KVX_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=pointer-overflow,alignment
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
