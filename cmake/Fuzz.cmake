# libFuzzer targets over the parsers of outside input (tests/fuzz/), built only with clang and
# BRICKMOOR_FUZZ=ON. Every library in such a build is instrumented for coverage and checked by
# AddressSanitizer and UndefinedBehaviorSanitizer, so a fault deep in a parser stops the run.
option(BRICKMOOR_FUZZ "Build the libFuzzer targets under tests/fuzz/ (clang only)" OFF)

set(BRICKMOOR_FUZZ_ENABLED OFF)
if(BRICKMOOR_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES Clang)
    set(BRICKMOOR_FUZZ_ENABLED ON)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined
                        "-fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/ignorelist.txt")
    add_link_options(-fsanitize=address,undefined)
  else()
    message(WARNING "BRICKMOOR_FUZZ needs clang (CXX=clang++); the fuzz targets are not built")
  endif()
endif()
