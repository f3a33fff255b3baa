#!/usr/bin/env bash
# The npm package (bindings/js): its wasm module linked in the wasm stage's
# build tree (after that stage only the package's host compiles and links),
# the node suite (the vector files through the JavaScript API, values,
# errors, typed arrays, memory), `npm pack`, the tarball installed offline
# into a scratch project and imported from Node, the declarations checked
# by `tsc --strict` on a TypeScript example that then runs, the package
# loaded by a page in Debian's headless Chromium, and the README's
# JavaScript lines run as written.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 38-npm
ensure_build_packages
ensure_packages emscripten nodejs node-acorn chromium
# npm comes with some builds of node; Debian's own node needs its package.
command -v npm >/dev/null || ensure_packages npm
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

build="$root/build/wasm32-emscripten"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" >/dev/null
cmake --build "$build" -j "$jobs" --target numrt_js
package="$build/bindings/js/package"

# The project's pinned JavaScript tooling (typescript, playwright-core),
# installed once for every stage that needs it.
if [ ! -f "$root/node_modules/.package-lock.json" ] ||
   [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error)
fi

NUMRT_JS_PACKAGE="$package" node --expose-gc --test "$root"/bindings/js/test/*.test.mjs

# The tarball, and a scratch project that installs it with no registry.
work="$build/bindings/js/stage"
rm -rf "$work"
mkdir -p "$work/scratch"
tarball=$(cd "$work" && npm pack "$package" --pack-destination "$work" --loglevel=error | tail -n 1)
echo "packed $tarball ($(du -k "$work/$tarball" | cut -f1) KiB)"
cd "$work/scratch"
echo '{ "name": "numrt-scratch", "private": true, "type": "module" }' >package.json
npm install --offline --no-audit --no-fund --loglevel=error "$work/$tarball"
cp "$root/bindings/js/test/scratch-check.mjs" "$root/bindings/js/examples/example.ts" \
   "$root/bindings/js/examples/tsconfig.json" "$root/bindings/js/test/browser/index.html" .
node scratch-check.mjs
# A bundler or browser resolver (the `browser` condition) gets the entry
# that fetches the .wasm.
node --conditions=browser --input-type=module \
  -e "const u = import.meta.resolve('numrt'); if (!u.endsWith('/dist/browser.js')) throw new Error(u); console.log('browser condition:', u)"

# The declarations under `tsc --strict`, then the compiled example; and
# ordinary code whose result types are all inferred, with the lines that
# must stay refused (types/inference.ts).
node "$root/node_modules/typescript/bin/tsc" -p tsconfig.json
node out/example.js
mkdir -p types
cp "$root/bindings/js/test/types/inference.ts" "$root/bindings/js/test/types/tsconfig.json" types/
node "$root/node_modules/typescript/bin/tsc" -p types/tsconfig.json

# The README's JavaScript lines, as written, in the scratch project: its
# install line names this tarball.
install=$(node "$root/bindings/js/test/readme-lines.mjs" "$root/README.md" --install)
[ "$install" = "npm install ./$tarball" ] || { echo "README: '$install', the tarball is $tarball" >&2; exit 1; }
node "$root/bindings/js/test/readme-lines.mjs" "$root/README.md" >readme.mjs
node readme.mjs

NUMRT_JS_PACKAGE="$package" NUMRT_JS_SCRATCH="$work/scratch" \
  timeout 300 node --test "$root/bindings/js/test/browser.test.mjs"
