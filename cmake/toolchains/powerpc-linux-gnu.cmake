# 32-bit PowerPC, big-endian, hardware floating point.  The compiler would
# fuse a*b+c into fmadd here; cmake/Flags.cmake passes -ffp-contract=off to
# every target and the toolchain repeats it.  Tests run under qemu-ppc.
set(CMAKE_SYSTEM_PROCESSOR powerpc)
set(NUMRT_TRIPLET powerpc-linux-gnu)
set(NUMRT_QEMU qemu-ppc)
include(${CMAKE_CURRENT_LIST_DIR}/qemu_linux_target.cmake)

# The C runtime's long double routines (IBM double-double) set the rounding
# mode with mffscrni, a POWER9 (ISA 3.0) instruction that no processor of
# qemu-ppc provides, so the accuracy report, whose reference is long double,
# dies there with an illegal instruction.  It is skipped, with this reason.
set(NUMRT_NO_LONG_DOUBLE_REFERENCE
    "qemu-ppc has no processor with the POWER9 instruction (mffscrni) that the C runtime's long double routines use")
