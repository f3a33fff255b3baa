# 64-bit RISC-V (RV64GC).  Its arithmetic gives the canonical NaN whatever
# the operands' payloads, and the compiler would fuse a*b+c into fmadd;
# cmake/Flags.cmake passes -ffp-contract=off to every target and the
# toolchain repeats it.  Tests run under qemu-riscv64.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(NUMRT_TRIPLET riscv64-linux-gnu)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-riscv64 -L /usr/${NUMRT_TRIPLET})
