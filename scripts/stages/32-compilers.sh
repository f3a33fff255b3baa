#!/usr/bin/env bash
# The compiler matrix and the embedder's flags, on this machine.
#
# Matrix: g++ -O0, g++ -O3 -march=native, clang-16 -O0, clang-16 -O3
# -march=native, each with the project's flags.  Embedder's flags: the
# project's -ffp-contract=off -fno-fast-math left out (NUMRT_PROJECT_FP_FLAGS
# OFF), g++ with -ffp-contract=fast -march=native (GCC's default in its GNU
# modes) and clang-16 with -ffp-contract=on -march=native (clang's default):
# the sources' own pragmas must hold the results.  Each build compiles only
# the library, the reference host and the conformance test, whose sweep must
# print the golden hash (tests/conformance/golden_sweep.txt).
#
# Refused flags: a library source compiled with -ffast-math or
# -ffinite-math-only (g++ and clang-16), or for x87 arithmetic (i686 g++
# -mfpmath=387), must stop at its #error.
#
# NUMRT_COMPILER_BUILDS="gcc-O0 clang-contract-on" picks builds.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 32-compilers
ensure_build_packages
ensure_packages clang-16 g++-i686-linux-gnu

# name, compiler, flags, project floating-point flags
builds=(
  "gcc-O0|g++|-O0|ON"
  "gcc-O3-native|g++|-O3 -march=native|ON"
  "clang-O0|clang++-16|-O0|ON"
  "clang-O3-native|clang++-16|-O3 -march=native|ON"
  "gcc-contract-fast|g++|-O2 -ffp-contract=fast -march=native|OFF"
  "clang-contract-on|clang++-16|-O2 -ffp-contract=on -march=native|OFF"
)
wanted=${NUMRT_COMPILER_BUILDS:-}

status=0
for entry in "${builds[@]}"; do
  IFS='|' read -r name cxx flags projectFlags <<<"$entry"
  if [ -n "$wanted" ] && [[ " $wanted " != *" $name "* ]]; then continue; fi
  build="$root/build/compiler-$name"
  start=$(date +%s)
  echo "--- $name: $cxx $flags (project floating-point flags $projectFlags)"
  if cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_COMPILER="$cxx" \
       -DCMAKE_CXX_FLAGS="$flags" -DNUMRT_PROJECT_FP_FLAGS="$projectFlags" \
       -DNUMRT_BUILD_TOOLS=OFF >/dev/null &&
     cmake --build "$build" -j "$jobs" --target numrt numrt_host test_conformance &&
     NUMRT_SWEEP_OUTPUT="$build/sweep.txt" "$build/tests/test_conformance"; then
    echo "--- $name passed in $(( $(date +%s) - start )) s, sweep hash $(cat "$build/sweep.txt.hash")"
  else
    echo "--- $name FAILED after $(( $(date +%s) - start )) s"
    status=1
  fi
done

# refuses COMPILER FLAGS...: the compile must fail at the library's #error.
refuses() {
  local output
  if output=$("$@" -std=c++20 -I"$root/src" -I"$root/include" -fsyntax-only \
                "$root/src/frame/numeric_types.cpp" 2>&1); then
    echo "--- NOT REFUSED: $*"
    status=1
  elif grep -q "numrt must not be compiled" <<<"$output"; then
    echo "--- refused: $*"
  else
    echo "--- FAILED for another reason: $*"
    echo "$output" | head -20
    status=1
  fi
}
if [ -z "$wanted" ] || [[ " $wanted " == *" refused "* ]]; then
  refuses g++ -ffast-math
  refuses g++ -ffinite-math-only
  refuses clang++-16 -ffast-math
  refuses clang++-16 -ffinite-math-only
  refuses i686-linux-gnu-g++ -mfpmath=387
fi
exit $status
