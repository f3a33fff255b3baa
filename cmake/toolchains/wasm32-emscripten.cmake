# WebAssembly with emscripten (Debian's 3.1.6) and node.  The library is a
# static archive (libnumrt.a) and a side module (libnumrt.wasm) that exports
# only _libConstructor; the command is a main module that loads the side
# module with dlopen; the tests run under node with the real file system
# (NODERAWFS), so that they read the source tree and the build tree as they
# are.  64-bit integers cross between JavaScript and wasm as BigInts (node
# and browsers of today have them), so no function is split in two for
# JavaScript's sake.  C++ exceptions are enabled for the programs (the
# command throws them); the library is built without them all the same.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The platform calls itself x86; wasm arithmetic is IEEE-754 binary32 and
# binary64 as written, and -msse2 means nothing here (cmake/Flags.cmake).
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT
    "-ffp-contract=off -fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/bit_cast_fallback.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sWASM_BIGINT=1 -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1")

# Node 18 and later have a fetch() that this emscripten's loader mistakes
# for a browser's; without it the loader reads the .wasm file from disk.
find_program(NUMRT_NODE NAMES node nodejs REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMRT_NODE} --no-experimental-fetch)

# Programs that load the side module (the command, the tests of the loaded
# library) are main modules, which keep the whole C runtime for it: the side
# module takes its block copies, the clock and compiler helpers from them.
set(NUMRT_WASM_MAIN_MODULE_FLAGS -sMAIN_MODULE=1)
