#!/usr/bin/env bash
# The test suite on other machines under qemu-user: i686 (SSE2, on the
# processor itself) runs the whole suite, 32-bit ARM with software floating
# point (armel) the whole suite but the stress run; aarch64, s390x and
# powerpc (both big-endian), riscv64 and armhf run the core suite (every test
# but the few long ones named in scripts/lib/common.sh).  The
# conformance sweep of each target must print exactly what the native build
# of this revision prints (stage 10 writes it; it is built here when that
# stage did not run) and the golden hash.  Every target replays the
# recordings made on x86-64 (tests/record/*.rec: the C example host's run
# and the vector suite's, cli.recordings_replay), a port's round trip.
# NUMRT_CROSS_TARGETS="i686-linux-gnu:g++-i686-linux-gnu s390x-linux-gnu:g++-s390x-linux-gnu:core"
# picks targets.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 30-cross
ensure_build_packages
targets=${NUMRT_CROSS_TARGETS:-$numrt_cross_targets}
# shellcheck disable=SC2046,SC2086 # one word a package, one word a target
ensure_packages qemu-user googletest $(numrt_cross_packages $targets)

native="$root/build/native"
reference="$native/tests/conformance/sweep.txt"
if [ ! -f "$reference" ]; then
  cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$native" -j "$jobs" --target test_conformance
  "$native/tests/test_conformance" >/dev/null
fi
echo "native sweep hash: $(cat "$reference.hash")"

status=0
for target in $targets; do
  IFS=: read -r triplet _ suite <<<"$target"
  build="$root/build/$triplet"
  filter=()
  [ "$suite" = core ] && filter=(GTEST_FILTER="$numrt_core_suite_filter")
  # The recorder's own tests run on the targets of the whole suite (i686,
  # 32-bit ARM with software floating point); the recordings made on x86-64
  # (tests/record/*.rec) replay under every target.
  record_tests=()
  [ "$suite" = core ] && record_tests=(-DNUMRT_RECORD_TESTS=OFF)
  [ "$suite" = emulated ] && filter=(GTEST_FILTER="$numrt_emulated_suite_filter")
  start=$(date +%s)
  echo "--- $triplet (${suite:-whole} suite)"
  if cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${numrt_no_debug_info[@]}" \
       "${numrt_emulated_test_flags[@]}" "${record_tests[@]}" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/$triplet.cmake" \
       -DNUMRT_SWEEP_REFERENCE="$reference" >/dev/null &&
     cmake --build "$build" -j "$jobs" &&
     env "${filter[@]}" ctest --test-dir "$build" -j "$jobs" --output-on-failure; then
    echo "--- $triplet passed in $(( $(date +%s) - start )) s, sweep hash $(cat "$build/tests/conformance/sweep.txt.hash")"
  else
    echo "--- $triplet FAILED after $(( $(date +%s) - start )) s"
    status=1
  fi
done
exit $status
