#!/usr/bin/env bash
# The exhaustive binary32 sweeps (every Single bit pattern through
# ConvertWide, ConvertNarrow and Round), natively, in a Release build.  The
# NumberToText sweep takes far longer; it runs here only with
# NUMRT_EXHAUSTIVE_TEXT=1, and always in `scripts/fuzz --exhaustive`.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 50-exhaustive
ensure_build_packages
build="$root/build/exhaustive"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DNUMRT_EXHAUSTIVE=ON >/dev/null
cmake --build "$build" -j "$jobs" --target test_exhaustive
exclude=(-E NumberToText)
[ "${NUMRT_EXHAUSTIVE_TEXT:-0}" = 1 ] && exclude=()
ctest --test-dir "$build" -L exhaustive -j "$jobs" --output-on-failure "${exclude[@]}"
