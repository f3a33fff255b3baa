#!/usr/bin/env bash
# Native build and the whole ctest suite.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 10-native
ensure_build_packages
build="$root/build/native"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure
