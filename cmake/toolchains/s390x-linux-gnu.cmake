# 64-bit IBM Z, big-endian.  The compiler would fuse a*b+c into one
# multiply-and-add here; cmake/Flags.cmake passes -ffp-contract=off to every
# target and the toolchain repeats it.  Tests run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(NUMRT_TRIPLET s390x-linux-gnu)
set(NUMRT_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/qemu_linux_target.cmake)
