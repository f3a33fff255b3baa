#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer (float-cast-overflow added,
# nothing recovers) over the library and the whole ctest suite.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 20-sanitize
ensure_build_packages
build="$root/build/sanitize"
# The test programs' own code at -O1, the level the sanitizers are made for
# (a third less compile time); the library, the host and the command keep
# the build's -O2.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMRT_SANITIZE=ON \
  -DNUMRT_TEST_COMPILE_OPTIONS=-O1 >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" -j "$jobs" --output-on-failure
