#!/usr/bin/env bash
# Line and branch coverage of src/ by the native ctest suite, with clang's
# source-based coverage.  Prints the per-file table and the totals and
# writes them, with every branch left uncovered, to build/coverage/.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 45-coverage
ensure_build_packages
ensure_packages clang-14 llvm-14 libclang-rt-14-dev
build="$root/build/coverage"
profiles="$build/profiles"
# Only src/ is measured: the test programs' own code builds with -O1.
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DNUMRT_COVERAGE=ON -DNUMRT_TEST_COMPILE_OPTIONS=-O1 >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$profiles"
mkdir -p "$profiles"
# %m: one profile per program, merged in place by every process that runs it.
# The consumer test builds and installs a separate host, not the library;
# the stress run repeats the sweep's calls on sixteen threads and reaches no
# line the sweep does not.
LLVM_PROFILE_FILE="$profiles/%m.profraw" \
  ctest --test-dir "$build" -j "$jobs" --output-on-failure -E '^(example_consumer|Stress\.)' 
llvm-profdata-14 merge -sparse "$profiles"/*.profraw -o "$build/coverage.profdata"

objects=()
while IFS= read -r program; do
  objects+=(-object "$program")
done < <(find "$build/tests" "$build/tools" -maxdepth 2 -type f -perm -u+x -name 'test_*' 2>/dev/null; \
         find "$build/tools" -maxdepth 1 -type f -perm -u+x -name numrt 2>/dev/null)
report=(-instr-profile "$build/coverage.profdata" "${objects[@]:1}" "$root/src")
llvm-cov-14 report -show-branch-summary "${report[@]}" | tee "$build/report.txt"
# Every branch left uncovered, as file:line and the side never taken.
llvm-cov-14 show -show-branches=count -show-line-counts=false "${report[@]}" |
  awk '/^\/.*:$/ { file = substr($0, 1, length($0) - 1) }
       /Branch \(/ && /(True|False): 0/ { print file ": " $0 }' >"$build/uncovered-branches.txt"
echo "uncovered branches: $(wc -l <"$build/uncovered-branches.txt") (build/coverage/uncovered-branches.txt)"
