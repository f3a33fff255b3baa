# Windows x64 with MinGW-w64 (the posix-threads compilers: the tests use
# std::thread).  Programs link their C++ runtime statically so that they run
# from the build tree with nothing beside them; the library itself links no
# C++ runtime at all (src/CMakeLists.txt).  Tests run under wine64 through
# cmake/toolchains/wine-run.sh.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(NUMRT_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${NUMRT_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NUMRT_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${NUMRT_TRIPLET}-windres)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_FIND_ROOT_PATH /usr/${NUMRT_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
