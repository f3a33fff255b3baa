# 32-bit x86 with SSE2 arithmetic: -mfpmath=sse keeps every float and
# double operation at its own width instead of x87 extended precision.
# -fexcess-precision=standard is given to C only (g++ 12 rejects it for
# C++); with SSE2 arithmetic there is no excess precision for it to remove.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(NUMRT_TRIPLET i686-linux-gnu)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -fexcess-precision=standard")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# An x86-64 kernel runs i686 programs itself: the tests start through the
# target's own loader with the target's libraries, on the real processor.
# (qemu-i386 7.2 hangs on multithreaded programs such as the stress test;
# it is the fallback only where the kernel cannot run 32-bit programs.)
set(NUMRT_I686_LOADER /usr/${NUMRT_TRIPLET}/lib/ld-linux.so.2)
execute_process(COMMAND ${NUMRT_I686_LOADER} --help RESULT_VARIABLE NUMRT_I686_NATIVE
                OUTPUT_QUIET ERROR_QUIET)
if(NUMRT_I686_NATIVE EQUAL 0)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMRT_I686_LOADER} --library-path /usr/${NUMRT_TRIPLET}/lib)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/${NUMRT_TRIPLET})
endif()
