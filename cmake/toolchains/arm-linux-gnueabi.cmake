# 32-bit ARM with software floating point (Debian armel): every float and
# double operation is a call into the compiler's soft-float routines, as on
# the device the interface was made for (include/numrt/numrt.h says what it
# is).  Tests run under qemu-arm.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(NUMRT_TRIPLET arm-linux-gnueabi)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++)
set(CMAKE_C_FLAGS_INIT "-mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mfloat-abi=soft")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C runtime's __aeabi_dadd/__aeabi_dsub misround a case; cmake/Flags.cmake
# links a correctly rounded pair in their place.
set(NUMRT_WRAP_DOUBLE_ADD ON)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L /usr/${NUMRT_TRIPLET})
