# Flags shared by every target.  Bit-exact floating point: no contraction of
# a*b+c into a fused multiply-add, no fast-math, and on 32-bit x86 SSE2
# arithmetic instead of x87 extended precision (see the toolchain files).
#
# NUMRT_PROJECT_FP_FLAGS=OFF leaves -ffp-contract=off and -fno-fast-math out,
# as an embedder's own build would: every library source then holds its
# results by itself (src/frame/float_semantics.h), which the compiler stage
# checks.
option(NUMRT_PROJECT_FP_FLAGS "Pass -ffp-contract=off -fno-fast-math to every target" ON)
if(NUMRT_PROJECT_FP_FLAGS)
  add_compile_options(-ffp-contract=off -fno-fast-math)
endif()
add_compile_options(-Wall -Wextra)
# (Emscripten's platform calls itself x86 too; its target is wasm, whose
# arithmetic has no excess precision, and the flags do not apply there.)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND NOT EMSCRIPTEN)
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# (g++ 12 accepts -fexcess-precision=standard for C only; with SSE2
# arithmetic there is no excess precision to remove.)
add_compile_options($<$<COMPILE_LANGUAGE:C>:-fexcess-precision=standard>)

# armel: the C runtime's soft-float double addition misrounds one case (see
# cmake/toolchains/arm_double_add.c); every program of this build calls a
# correctly rounded one instead.
if(NUMRT_WRAP_DOUBLE_ADD)
  add_library(numrt_double_add STATIC ${CMAKE_CURRENT_LIST_DIR}/toolchains/arm_double_add.c)
  link_libraries($<BUILD_INTERFACE:numrt_double_add>)
  add_link_options(LINKER:--wrap=__aeabi_dadd LINKER:--wrap=__aeabi_dsub)
endif()

# The fuzz targets need clang's libFuzzer and run under the sanitizers; the
# library and the reference host get coverage instrumentation.
if(NUMRT_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "NUMRT_BUILD_FUZZ needs clang (CXX=clang++-14)")
  endif()
  set(NUMRT_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# NUMRT_SANITIZER_FLAGS is set when a sanitizer or profile runtime is
# linked: the library then links the C++ runtime's defaults that the runtime
# needs.  NUMRT_COVERAGE is clang's source-based coverage (llvm-cov).
set(NUMRT_INSTRUMENTED_BUILDS 0)
foreach(build NUMRT_SANITIZE NUMRT_TSAN NUMRT_MSAN NUMRT_COVERAGE)
  if(${build})
    math(EXPR NUMRT_INSTRUMENTED_BUILDS "${NUMRT_INSTRUMENTED_BUILDS} + 1")
  endif()
endforeach()
if(NUMRT_INSTRUMENTED_BUILDS GREATER 1)
  message(FATAL_ERROR "NUMRT_SANITIZE, NUMRT_TSAN, NUMRT_MSAN and NUMRT_COVERAGE are separate builds")
endif()
# MemorySanitizer needs every instrumented program's code instrumented: the
# library (which links no C++ runtime) and the C walk of tests/msan; the
# C++ tests would need an instrumented C++ runtime, which Debian lacks.
if(NUMRT_MSAN AND NOT (CMAKE_C_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  message(FATAL_ERROR "NUMRT_MSAN needs clang (CC=clang-16 CXX=clang++-16)")
endif()
if(NUMRT_MSAN AND (NUMRT_BUILD_TESTS OR NUMRT_BUILD_TOOLS))
  message(FATAL_ERROR "NUMRT_MSAN builds the library and tests/msan alone: "
                      "-DNUMRT_BUILD_TESTS=OFF -DNUMRT_BUILD_TOOLS=OFF")
endif()
if(NUMRT_COVERAGE AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "NUMRT_COVERAGE needs clang (CC=clang-14 CXX=clang++-14)")
endif()
if(NUMRT_SANITIZE)
  set(NUMRT_SANITIZER_FLAGS
      -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
elseif(NUMRT_TSAN)
  set(NUMRT_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NUMRT_MSAN)
  # Origins point a report at the allocation or the stack slot the
  # uninitialised value came from.
  set(NUMRT_SANITIZER_FLAGS -fsanitize=memory -fsanitize-memory-track-origins=2
                            -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(NUMRT_COVERAGE)
  set(NUMRT_SANITIZER_FLAGS -fprofile-instr-generate -fcoverage-mapping)
endif()
if(NUMRT_SANITIZE)
  # GCC's null sanitizer makes a function address's test against null a
  # run-time check, so such a test is no constant expression there.
  add_compile_definitions(NUMRT_NULL_SANITIZER=1)
endif()
if(NUMRT_SANITIZER_FLAGS)
  add_compile_options(${NUMRT_SANITIZER_FLAGS})
  add_link_options(${NUMRT_SANITIZER_FLAGS})
endif()
