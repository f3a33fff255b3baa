#!/usr/bin/env bash
# ThreadSanitizer over the thread stress test: sixteen threads, each with its
# own host and instance, over every slot; each thread's results must equal a
# serial replay of its calls, and any data race fails the stage.  Only the
# stress test is built.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 25-tsan
ensure_build_packages
build="$root/build/tsan"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUMRT_TSAN=ON \
  -DNUMRT_BUILD_TOOLS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target test_stress
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=4
"$build/tests/test_stress" --gtest_brief=1
