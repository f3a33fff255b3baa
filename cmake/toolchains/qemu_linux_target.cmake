# What every qemu-user Linux target shares; the target's toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, NUMRT_TRIPLET (the Debian cross compiler's prefix)
# and NUMRT_QEMU (the emulator) and includes this.  cmake/Flags.cmake passes
# -ffp-contract=off to every target; the toolchain repeats it so that nothing
# built with these flags escapes it.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMRT_QEMU} -L /usr/${NUMRT_TRIPLET})
