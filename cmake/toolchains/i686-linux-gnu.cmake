# 32-bit x86 with SSE2 arithmetic: -mfpmath=sse keeps every float and
# double operation at its own width instead of x87 extended precision.
# -fexcess-precision=standard is given to C only (g++ 12 rejects it for
# C++); with SSE2 arithmetic there is no excess precision for it to remove.
# Tests run under qemu-i386.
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

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-i386 -L /usr/${NUMRT_TRIPLET})
