# 32-bit PowerPC, big-endian, hardware floating point.  The compiler would
# fuse a*b+c into fmadd here; cmake/Flags.cmake passes -ffp-contract=off to
# every target and the toolchain repeats it.  Tests run under qemu-ppc.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(NUMRT_TRIPLET powerpc-linux-gnu)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc -L /usr/${NUMRT_TRIPLET})

# The C runtime's long double routines (IBM double-double) set the rounding
# mode with mffscrni, a POWER9 (ISA 3.0) instruction that no processor of
# qemu-ppc provides, so the accuracy report, whose reference is long double,
# dies there with an illegal instruction.  It is skipped, with this reason.
set(NUMRT_NO_LONG_DOUBLE_REFERENCE
    "qemu-ppc has no processor with the POWER9 instruction (mffscrni) that the C runtime's long double routines use")
