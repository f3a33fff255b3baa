# 64-bit ARM.  The compiler would fuse a*b+c into one multiply-add here;
# cmake/Flags.cmake passes -ffp-contract=off to every target, and the
# toolchain repeats it so that nothing built with these flags escapes it.
# Tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NUMRT_TRIPLET aarch64-linux-gnu)
set(NUMRT_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/qemu_linux_target.cmake)
