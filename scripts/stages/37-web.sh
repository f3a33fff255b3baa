#!/usr/bin/env bash
# The browser page (web/) over the npm package's browser entry and wasm
# module (the expression engine and the library, built with emscripten in
# the wasm stage's build tree, so after that stage nothing compiles), then
# its end-to-end test in Debian's headless Chromium driven by
# playwright-core, served from 127.0.0.1.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 37-web
ensure_build_packages
ensure_packages emscripten nodejs node-acorn googletest chromium
# npm comes with some builds of node; Debian's own node needs its package.
command -v npm >/dev/null || ensure_packages npm
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build="$root/build/wasm32-emscripten"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" >/dev/null
cmake --build "$build" -j "$jobs" --target numrt_web
# The driver from the root package-lock, installed once for every stage
# that needs it (npm ci downloads no browser; the test drives the chromium
# on PATH).
if [ ! -f "$root/node_modules/.package-lock.json" ] ||
   [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
fi
NUMRT_WEB_DIR="$build/web" NUMRT_WEB_SCREENSHOT="$build/web/page-test.png" \
  timeout 300 node --test "$root/web/tests/page.test.mjs"
