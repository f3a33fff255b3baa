#!/usr/bin/env bash
# A short run of every fuzz target (NUMRT_FUZZ_SECONDS each, default 30),
# with the seed corpus; scripts/fuzz runs them for longer.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 40-fuzz-smoke
"$root/scripts/fuzz" "${NUMRT_FUZZ_SECONDS:-30}"
