# 64-bit IBM Z, big-endian.  The compiler would fuse a*b+c into one
# multiply-and-add here; cmake/Flags.cmake passes -ffp-contract=off to every
# target and the toolchain repeats it.  Tests run under qemu-s390x.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(NUMRT_TRIPLET s390x-linux-gnu)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x -L /usr/${NUMRT_TRIPLET})
