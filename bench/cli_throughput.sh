#!/usr/bin/env bash
# Throughput of the numrt command against bc -l (Debian's bc) on the same
# 100,000 mixed lines from standard input: sums, quotients, products, powers,
# square roots, sines and arctangents, each line its own numbers
# (NUMRT_BENCH_MIX=arithmetic: the first four kinds only, where bc is at its
# fastest).  Prints the best of five runs of each and their ratio.
#
#   bench/cli_throughput.sh [NUMRT]     default: build/native/tools/numrt
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
numrt=${1:-$root/build/native/tools/numrt}
lines=${NUMRT_BENCH_LINES:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
command -v bc >/dev/null || { echo "bc is not installed (apt-get install bc)" >&2; exit 1; }

# The same computations in both languages.
kinds=7
[ "${NUMRT_BENCH_MIX:-mixed}" = arithmetic ] && kinds=4
awk -v n="$lines" -v kinds="$kinds" -v numrt="$work/numrt.txt" -v bc="$work/bc.txt" 'BEGIN {
  for (k = 1; k <= n; k++) {
    m = k % kinds
    if (m == 0) { print k " + 0.5" > numrt; print k " + 0.5" > bc }
    if (m == 1) { print k " / 3" > numrt; print k " / 3" > bc }
    if (m == 2) { print "(" k % 97 " * 7 - 5) * 1.25" > numrt; print "(" k % 97 " * 7 - 5) * 1.25" > bc }
    if (m == 3) { print "1.0001 ^ " k % 50 > numrt; print "1.0001 ^ " k % 50 > bc }
    if (m == 4) { print "SquareRoot(" k ")" > numrt; print "sqrt(" k ")" > bc }
    if (m == 5) { print "Sine(" k % 100 " / 10)" > numrt; print "s(" k % 100 " / 10)" > bc }
    if (m == 6) { print "ArcTangent(" k % 13 ") * 4" > numrt; print "a(" k % 13 ") * 4" > bc }
  }
}'

best() {  # best of five wall times of "$@" < input, in seconds
  local input=$1 bestms=
  shift
  for _ in 1 2 3 4 5; do
    local start end ms
    start=$(date +%s%N)
    "$@" < "$input" > "$work/out" 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$bestms" ] || [ "$ms" -lt "$bestms" ]; then bestms=$ms; fi
  done
  echo "$bestms"
}

numrt_ms=$(best "$work/numrt.txt" "$numrt")
[ "$(wc -l < "$work/out")" -eq "$lines" ] || { echo "numrt did not give one line per input line" >&2; exit 1; }
bc_ms=$(best "$work/bc.txt" bc -l)
printf '%d lines: numrt %d.%03d s, bc -l %d.%03d s, numrt / bc %s\n' "$lines" \
  $((numrt_ms / 1000)) $((numrt_ms % 1000)) $((bc_ms / 1000)) $((bc_ms % 1000)) \
  "$(awk -v a="$numrt_ms" -v b="$bc_ms" 'BEGIN { printf "%.2f", a / b }')"
