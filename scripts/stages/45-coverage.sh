#!/usr/bin/env bash
# Line and branch coverage of src/ by the native ctest suite, with clang's
# source-based coverage; of the Python extension's C++ by the Python suite,
# the same way; and of the npm package's JavaScript by its node tests, with
# node's own coverage.  Prints the per-file tables and the totals and writes
# them, with every branch left uncovered, to build/coverage/.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 45-coverage
ensure_build_packages
ensure_packages clang-14 llvm-14 libclang-rt-14-dev
# The Python suite's (as stage 60 installs them) and the npm package's.
ensure_packages python3-dev python3-pybind11 python3-numpy python3-pytest python3-hypothesis \
  python3-mypy python3-pandas python3-dask python3-distributed emscripten nodejs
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

# --- The Python extension's C++ under the Python suite -----------------------
# The extension built with clang's coverage at -O0 (a third of the optimised
# build's time; the suite replays the vector files, so the bits are checked
# as built), beside a copy of the package's Python files, and the suite run
# on it with Debian's interpreter.  Every process that imports it (the Dask
# workers too) writes a profile of its own.  The module is not stripped
# (pybind11 strips an optimised build, and the coverage map with it).
python=/usr/bin/python3
pybuild="$build/python"
pypackage="$pybuild/package"
rm -rf "$pypackage" "$pybuild/profiles"
mkdir -p "$pypackage/numrt" "$pybuild/profiles"
CC=clang-14 CXX=clang++-14 cmake -S "$root/bindings/python" -B "$pybuild/build" -Wno-dev \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF \
  -DPython_EXECUTABLE="$python" -Dpybind11_DIR="$("$python" -c 'import pybind11; print(pybind11.get_cmake_dir())')" \
  "-DCMAKE_CXX_FLAGS=-O0 -fprofile-instr-generate -fcoverage-mapping" -DCMAKE_C_FLAGS=-O0 \
  -DCMAKE_MODULE_LINKER_FLAGS=-fprofile-instr-generate -DCMAKE_STRIP=/bin/true \
  -DCMAKE_LIBRARY_OUTPUT_DIRECTORY="$pypackage/numrt" >/dev/null
cmake --build "$pybuild/build" -j "$jobs" --target _numrt >/dev/null
cp "$root"/bindings/python/numrt/*.py "$root"/bindings/python/numrt/*.pyi "$root"/bindings/python/numrt/py.typed \
  "$pypackage/numrt/"
(cd "$root" && LLVM_PROFILE_FILE="$pybuild/profiles/python-%p.profraw" PYTHONPATH="$pypackage" \
  "$python" -m pytest -q -p no:cacheprovider bindings/python/tests)
llvm-profdata-14 merge -sparse "$pybuild"/profiles/*.profraw -o "$pybuild/coverage.profdata"
module=$(find "$pypackage/numrt" -name '_numrt*.so')
pyreport=(-instr-profile "$pybuild/coverage.profdata" "$module" "$root/bindings/python/src")
echo "The Python extension's C++ under the Python suite:"
llvm-cov-14 report -show-branch-summary "${pyreport[@]}" | tee "$build/python-report.txt"
llvm-cov-14 show -show-branches=count -show-line-counts=false "${pyreport[@]}" |
  awk '/^\/.*:$/ { file = substr($0, 1, length($0) - 1) }
       /Branch \(/ && /(True|False): 0/ { print file ": " $0 }' >"$build/python-uncovered-branches.txt"
echo "uncovered branches: $(wc -l <"$build/python-uncovered-branches.txt") (build/coverage/python-uncovered-branches.txt)"

# --- The npm package's JavaScript under its node tests -----------------------
# The package as stage 38 builds it (nothing to do when that stage ran);
# the tests that load it in node (the browser and bundler tests run bundled
# copies of it).  The table keeps the package's own files: the generated
# wasm loader and the tests are left out.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
wasm="$root/build/wasm32-emscripten"
cmake -S "$root" -B "$wasm" -DCMAKE_BUILD_TYPE=Release -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/wasm32-emscripten.cmake" >/dev/null
cmake --build "$wasm" -j "$jobs" --target numrt_js >/dev/null
mapfile -t jstests < <(ls "$root"/bindings/js/test/*.test.mjs | grep -v -e '/browser\.' -e '/bundlers\.')
NUMRT_JS_PACKAGE="$wasm/bindings/js/package" node --expose-gc --experimental-test-coverage --test \
  "${jstests[@]}" >"$build/js-tests.txt" 2>&1 || { cat "$build/js-tests.txt"; exit 1; }
echo "The npm package's JavaScript under its node tests:"
awk '/start of coverage report/ { on = 1; next } /end of coverage report/ { on = 0 }
     on && /^# file/ { print substr($0, 3) }
     on && /package\/dist\// && !/numrt-wasm/ { sub(/^# .*package\/dist\//, ""); print }' \
  "$build/js-tests.txt" | tee "$build/js-report.txt"
