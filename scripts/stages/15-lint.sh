#!/usr/bin/env bash
# Lint: clang-tidy's bug-finding checks (.clang-tidy) over every source of
# the library (src/) and the reference host (host/), with the native
# build's compile commands, one file per process; then the layout of every
# C and C++ source against .clang-format (scripts/format).  Any finding
# fails.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 15-lint
ensure_build_packages
ensure_packages clang-tidy-14 clang-format-14
build="$root/build/native"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >/dev/null
cd "$root"
log=$(mktemp)
trap 'rm -f "$log"; echo "=== $NUMRT_STAGE_NAME took $(( $(date +%s) - NUMRT_STAGE_START )) s"' EXIT
failed=0
status=0
find src host -name '*.cpp' -print0 | sort -z |
  xargs -0 -n 1 -P "$jobs" clang-tidy-14 -p "$build" --quiet >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -E 'warning:|error:' -A3 "$log" || cat "$log"
  echo "clang-tidy: findings above (fix them, or NOLINT with the reason)" >&2
  failed=1
else
  echo "clang-tidy: no findings in $(find src host -name '*.cpp' | wc -l) files"
fi
if ! "$root/scripts/format"; then
  failed=1
fi
exit $failed
