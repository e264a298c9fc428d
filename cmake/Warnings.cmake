# Warning and sanitizer flags applied to every target of ours.
add_library(qv_options INTERFACE)
target_compile_options(qv_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false -Wrestrict / -Wstringop-overflow hits inside std::string at -O2.
  target_compile_options(qv_options INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(QV_WERROR)
  target_compile_options(qv_options INTERFACE -Werror)
endif()
if(QV_SANITIZE)
  set(_qv_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(qv_options INTERFACE ${_qv_san})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The sanitizers' instrumentation makes g++ see uninitialised reads inside the standard library.
    target_compile_options(qv_options INTERFACE -Wno-maybe-uninitialized)
  endif()
  target_link_options(qv_options INTERFACE ${_qv_san})
endif()
if(QV_FUZZ)
  # Every library is built with coverage for libFuzzer; the fuzz targets link the fuzzer itself.
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QV_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  set(_qv_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
               -fno-sanitize-recover=undefined)
  target_compile_options(qv_options INTERFACE ${_qv_fuzz} -g)
  target_link_options(qv_options INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(qv_options INTERFACE QV_PLATFORM_NAME="${QV_PLATFORM}"
                                                 QV_VERSION_TEXT="${PROJECT_VERSION}")
