# 32-bit ARM with hardware floating point (VFPv3-D16, the Debian armhf
# baseline).  The compiler would fuse a*b+c into vfma/vmla here;
# cmake/Flags.cmake passes -ffp-contract=off to every target and the
# toolchain repeats it.  Tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(NUMRT_TRIPLET arm-linux-gnueabihf)
set(NUMRT_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/qemu_linux_target.cmake)
