#!/usr/bin/env bash
# The npm package's benchmark (docs/javascript.md): builds the slot-family
# program in a native Release tree (build/native-release, library objects
# and the program only) and in the wasm build (Release, as the wasm stage
# makes it), runs both on this machine five times over, then the JavaScript
# benchmark.  Prints Markdown tables, the targets and the machine's load.
# Pin it to one core, so that both builds run on the same one:
#   taskset -c 5 bindings/js/bench/bench.sh     (after scripts/stages/38-npm.sh)
set -euo pipefail
. "$(dirname "$0")/../../../scripts/lib/common.sh"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
native="$root/build/native-release"
wasm="$root/build/wasm32-emscripten"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DNUMRT_BUILD_TESTS=OFF \
  -DNUMRT_BUILD_TOOLS=OFF >/dev/null
cmake --build "$native" -j "$jobs" --target numrt_slot_families >/dev/null
cmake -S "$root" -B "$wasm" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" >/dev/null
cmake --build "$wasm" -j "$jobs" --target numrt_slot_families numrt_js numrt_bench_loop >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
echo "load before: $(uptime)"
# Five runs of each slot-family program, interleaved so that both builds see
# the same disturbance; bench.mjs takes each row's best.
natives=() wasms=()
for run in 1 2 3 4 5; do
  "$native/bindings/js/bench/numrt_slot_families" >"$out/native.$run.tsv"
  node --no-experimental-fetch "$wasm/bindings/js/bench/numrt_slot_families.js" >"$out/wasm.$run.tsv"
  natives+=("$out/native.$run.tsv")
  wasms+=("$out/wasm.$run.tsv")
done
node "$root/bindings/js/bench/bench.mjs" --native "$(IFS=,; echo "${natives[*]}")" \
  --wasm "$(IFS=,; echo "${wasms[*]}")"
echo
echo "load after: $(uptime)"
echo "node $(node --version), $(emcc --version | head -n 1 | cut -d' ' -f1-10)"
