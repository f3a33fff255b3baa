#!/usr/bin/env bash
# The npm package (bindings/js): its wasm module linked in the wasm stage's
# build tree (after that stage only the package's host compiles and links),
# the node suite (the vector files through the JavaScript API, values,
# errors, typed arrays, memory, loading, require()), `npm pack`, the tarball
# installed offline into a scratch project and imported from Node (and
# Debian's node 18, and through require() with node's require of ES
# modules off), the declarations checked by `tsc --strict` on a TypeScript
# example that then runs and on ordinary code whose types are inferred (a
# .cts file among it), the package loaded by a page in Debian's headless
# Chromium, the README's JavaScript lines run as written, and the package
# in minified bundles of vite, webpack and esbuild, run in Chromium or node.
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
cmake --build "$build" -j "$jobs" --target numrt_js numrt_js_commonjs
package="$build/bindings/js/package"

# Debian's own node 18 (the oldest `engines` allows) beside the machine's
# node, without installing it: its two .debs unpacked into the build tree
# and run with their library.  Its externalized builtins come from Debian
# packages of plain JavaScript, which leave the machine's node alone.
ensure_packages node-cjs-module-lexer node-undici
node18="$build/node18"
if [ ! -x "$node18/root/usr/bin/node" ]; then
  if ! numrt_apt_lists_fresh; then
    numrt_apt_update apt-get
    numrt_apt_lists_updated
  fi
  version=$(apt-cache madison nodejs | awk '$3 ~ /dfsg/ { print $3; exit }')
  rm -rf "$node18"
  mkdir -p "$node18/debs"
  (cd "$node18/debs" && apt-get download -qq "nodejs=$version" "libnode108=$version" 2>/dev/null)
  for deb in "$node18"/debs/*.deb; do dpkg-deb -x "$deb" "$node18/root"; done
fi
libnode=$(dirname "$(find "$node18/root/usr/lib" -name 'libnode.so.*' | head -n 1)")
printf '#!/bin/sh\nLD_LIBRARY_PATH="%s" exec "%s" "$@"\n' "$libnode" "$node18/root/usr/bin/node" >"$node18/node"
chmod +x "$node18/node"
echo "Debian's node: $("$node18/node" --version)"
export NUMRT_JS_NODE="$node18/node"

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
# The same on Debian's node 18, and through require() where node cannot
# require an ES module.
"$NUMRT_JS_NODE" scratch-check.mjs
cp "$root/bindings/js/test/commonjs-check.cjs" .
node --no-experimental-require-module commonjs-check.cjs >/dev/null
"$NUMRT_JS_NODE" commonjs-check.cjs >/dev/null
# A bundler or browser resolver (the `browser` condition) gets the entry
# that fetches the .wasm.
node --conditions=browser --input-type=module \
  -e "const u = import.meta.resolve('numrt'); if (!u.endsWith('/dist/browser.js')) throw new Error(u); console.log('browser condition:', u)"

# The declarations under `tsc --strict`, then the compiled example; and
# ordinary code whose result types are all inferred, with the lines that
# must stay refused (types/inference.ts).
node "$root/node_modules/typescript/bin/tsc" -p tsconfig.json
node out/example.js
# A .cts file's import is a require(): compiled against the .d.cts and run
# where node cannot require an ES module.
mkdir -p types
cp "$root"/bindings/js/test/types/{inference.ts,commonjs.cts,tsconfig.json} types/
node "$root/node_modules/typescript/bin/tsc" -p types/tsconfig.json
node --no-experimental-require-module types/out/commonjs.cjs
"$NUMRT_JS_NODE" types/out/commonjs.cjs

# The README's JavaScript lines, as written, in the scratch project: its
# install line names this tarball.
install=$(node "$root/bindings/js/test/readme-lines.mjs" "$root/README.md" --install)
[ "$install" = "npm install ./$tarball" ] || { echo "README: '$install', the tarball is $tarball" >&2; exit 1; }
node "$root/bindings/js/test/readme-lines.mjs" "$root/README.md" >readme.mjs
node readme.mjs
node "$root/bindings/js/test/readme-lines.mjs" "$root/README.md" --commonjs >readme.cjs
[ "$(node --no-experimental-require-module readme.cjs)" = 2.25 ]

# The package in real bundles: vite, webpack, esbuild for the browser and
# for node, pinned in their own lock (bindings/js/test/bundlers), built
# from the scratch project's install and run in Chromium or node.
bundlers="$root/bindings/js/test/bundlers"
if [ ! -f "$bundlers/node_modules/.package-lock.json" ] ||
   [ "$bundlers/package-lock.json" -nt "$bundlers/node_modules/.package-lock.json" ]; then
  (cd "$bundlers" && npm ci --no-audit --no-fund --loglevel=error)
fi
mkdir -p bundle-src
cp "$bundlers"/{app.js,values-app.js,node-app.js,index.html,values.html} bundle-src/
node "$bundlers/build.mjs" bundle-src "$work/bundles"

NUMRT_JS_PACKAGE="$package" NUMRT_JS_SCRATCH="$work/scratch" NUMRT_JS_BUNDLES="$work/bundles" \
  timeout 300 node --test "$root/bindings/js/test/browser.test.mjs" "$root/bindings/js/test/bundlers.test.mjs"
