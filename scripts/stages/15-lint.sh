#!/usr/bin/env bash
# Lint, every language in the tree; any finding fails the stage.
#  - C++: clang-tidy's bug-finding checks (.clang-tidy) over every source of
#    the library (src/), the reference host (host/), the expression engine
#    (expression/), the command (tools/), the Python extension
#    (bindings/python/src/), the npm package's module and benchmark
#    (bindings/js/) and any C++ of the browser page (web/), one file per
#    process.  Nothing is built: the compile commands come from configuring
#    the native build (src, host, expression, tools, the benchmark) and the
#    Python extension's own CMake project (Debian's Python, pybind11 and
#    NumPy headers), and, for the npm package's WebAssembly module, whose
#    sources use emscripten.h only for EMSCRIPTEN_KEEPALIVE, from the
#    expression engine's native flags with emscripten's headers added
#    (written here).
#  - The layout of every C and C++ source against .clang-format
#    (scripts/format).
#  - Python: Debian's flake8 (.flake8) over every .py under git.
#  - JavaScript: eslint (eslint.config.js), pinned in the root package.json
#    and installed with npm ci.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 15-lint
ensure_build_packages
ensure_packages clang-tidy-14 clang-format-14 flake8 nodejs emscripten \
  python3-dev python3-pybind11 python3-numpy
cd "$root"
log=$(mktemp)
trap 'rm -f "$log"; echo "=== $NUMRT_STAGE_NAME took $(( $(date +%s) - NUMRT_STAGE_START )) s"' EXIT
failed=0

# The compile commands.
native="$root/build/native"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  >/dev/null
python_db="$root/build/lint-python"
cmake -S "$root/bindings/python" -B "$python_db" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
wasm_db="$root/build/lint-wasm"
mkdir -p "$wasm_db"
# shellcheck disable=SC2046 # the file names have no blanks
/usr/bin/python3 - "$native" "$wasm_db" "$root" $(git ls-files 'web/*.cpp' 'bindings/js/src/*.cpp' \
  'bindings/js/bench/binary_loop.cpp') <<'EOF'
import json, sys
native, out, root = sys.argv[1:4]
files = sys.argv[4:]
entries = json.load(open(f"{native}/compile_commands.json"))
model = next(e for e in entries if e["file"].endswith("/expression/session.cpp"))
headers = ("-isystem /usr/share/emscripten/system/include "
           "-isystem /usr/share/emscripten/cache/sysroot/include/emscripten")
json.dump([{"directory": model["directory"], "file": f"{root}/{f}",
            "command": model["command"].replace(model["file"], f"{root}/{f}")
                                       .replace(" -c ", f" {headers} -c ")}
           for f in files],
          open(f"{out}/compile_commands.json", "w"), indent=1)
EOF

# Each source with the compile commands it takes, the Python extension's
# (the longest to check) first.
sources() {
  local f
  git ls-files 'bindings/python/src/*.cpp' 'bindings/python/bench/*.cpp' |
    while read -r f; do echo "$python_db $f"; done
  # The JavaScript benchmark's wasm loop is wasm code; its slot-family
  # program builds natively too.
  git ls-files 'web/*.cpp' 'bindings/js/src/*.cpp' 'bindings/js/bench/binary_loop.cpp' |
    while read -r f; do echo "$wasm_db $f"; done
  git ls-files 'src/*.cpp' 'host/*.cpp' 'expression/*.cpp' 'tools/*.cpp' 'record/*.cpp' \
    'bindings/js/bench/slot_families.cpp' |
    while read -r f; do echo "$native $f"; done
}
count=$(sources | wc -l)
status=0
sources | xargs -n 2 -P "$jobs" sh -c 'clang-tidy-14 -p "$0" --quiet "$1"' >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  grep -E 'warning:|error:' -A3 "$log" || cat "$log"
  echo "clang-tidy: findings above (fix them, or NOLINT with the reason)" >&2
  failed=1
else
  echo "clang-tidy: no findings in $count files"
fi

if ! "$root/scripts/format"; then
  failed=1
fi

if git ls-files -z '*.py' | xargs -0 flake8; then
  echo "flake8: no findings in $(git ls-files '*.py' | wc -l) files"
else
  echo "flake8: findings above (fix them, or noqa: CODE with the reason)" >&2
  failed=1
fi

# The pinned JavaScript tooling, installed once for every stage that needs it.
if [ ! -f "$root/node_modules/.package-lock.json" ] ||
   [ "$root/package-lock.json" -nt "$root/node_modules/.package-lock.json" ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
if npx --no-install eslint .; then
  echo "eslint: no findings"
else
  echo "eslint: findings above (fix them, or eslint-disable-next-line RULE -- why)" >&2
  failed=1
fi
exit $failed
