#!/usr/bin/env bash
# WebAssembly: the library as a static archive and as a side module (built
# with Debian's emscripten), the command as a main module that loads the
# side module, and the whole ctest suite under node (the stress test needs
# threads and is left out; the side module's own image test, the command,
# the vector files and the conformance sweep, which must print the golden
# hash, all run).
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 36-wasm
ensure_build_packages
ensure_packages emscripten nodejs node-acorn googletest
# emscripten's JavaScript optimizer needs Debian's node modules; a node from
# elsewhere does not look there by itself.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build="$root/build/wasm32-emscripten"
reference=()
native_sweep="$root/build/native/tests/conformance/sweep.txt"
[ -f "$native_sweep" ] && reference=(-DNUMRT_SWEEP_REFERENCE="$native_sweep")
# Each test program runs once under node with all its cases (starting one
# takes longer than most cases), and links with -O1: emscripten's optimizer
# at -O3 took longer than compiling the programs.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DNUMRT_TEST_PER_PROGRAM=ON -DNUMRT_TEST_LINK_OPTIONS=-O1 \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" "${reference[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --timeout 600 --output-on-failure
echo "wasm sweep hash: $(cat "$build/tests/conformance/sweep.txt.hash")"
