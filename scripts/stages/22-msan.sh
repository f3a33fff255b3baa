#!/usr/bin/env bash
# MemorySanitizer (clang-16) over the library and the C walk of every slot
# with a host that fails each of its calls in turn (tests/msan): a read of
# uninitialised memory in either ends the run.  Only the library and the
# walk are built: the C++ tests would need an instrumented C++ runtime, and
# the library links none.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 22-msan
ensure_build_packages
ensure_packages clang-16 libclang-rt-16-dev
build="$root/build/msan"
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DNUMRT_MSAN=ON -DNUMRT_BUILD_TESTS=OFF -DNUMRT_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target numrt_slot_walk
# (A symbolizer, when one is installed, names the functions of a report.)
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
MSAN_SYMBOLIZER_PATH=$symbolizer MSAN_OPTIONS=halt_on_error=1:abort_on_error=1 \
  "$build/tests/msan/numrt_slot_walk"
