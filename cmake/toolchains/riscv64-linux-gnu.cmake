# 64-bit RISC-V (RV64GC).  Its arithmetic gives the canonical NaN whatever
# the operands' payloads, and the compiler would fuse a*b+c into fmadd;
# cmake/Flags.cmake passes -ffp-contract=off to every target and the
# toolchain repeats it.  Tests run under qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(NUMRT_TRIPLET riscv64-linux-gnu)
set(NUMRT_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/qemu_linux_target.cmake)
