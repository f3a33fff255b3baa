#!/usr/bin/env bash
# Windows x64: numrt.dll built with MinGW-w64 (posix threads), the whole
# ctest suite under wine64 (the DLL's own PE test, the command, the vector
# files and the conformance sweep, which must print the golden hash).
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 35-windows
ensure_build_packages
ensure_packages g++-mingw-w64-x86-64-posix wine64 googletest

build="$root/build/x86_64-w64-mingw32"
mkdir -p "$build"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# Only this stage's wine server goes, however the stage ends.
trap 'status=$?; "$wineserver" -k >/dev/null 2>&1 || true; echo "=== 35-windows took $(( $(date +%s) - NUMRT_STAGE_START )) s"; exit $status' EXIT

# The first start of a prefix sets it up (a few seconds here); bounded, and
# tried once more from scratch should it hang.
boot() { timeout 300 "$root/cmake/toolchains/wine-run.sh" wineboot --init >/dev/null 2>&1; }
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! boot; then
    "$wineserver" -k >/dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
    boot
  fi
fi
# One wine server for the whole suite instead of one per test program, and
# its services started now with their output going nowhere: a service that
# the first test program started would inherit that program's output pipe
# and keep ctest waiting on it.
"$wineserver" -p >/dev/null 2>&1 || true
timeout 120 "$root/cmake/toolchains/wine-run.sh" wineboot >/dev/null 2>&1 </dev/null || true

reference=()
native_sweep="$root/build/native/tests/conformance/sweep.txt"
[ -f "$native_sweep" ] && reference=(-DNUMRT_SWEEP_REFERENCE="$native_sweep")
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${numrt_no_debug_info[@]}" \
  "${numrt_emulated_test_flags[@]}" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/x86_64-w64-mingw32.cmake" "${reference[@]}" >/dev/null
cmake --build "$build" -j "$jobs"
# A test that fails is run again (up to three times in all): a wine process
# now and then ends at once with no output when many start together.
ctest --test-dir "$build" -j "$jobs" --timeout 600 --output-on-failure --repeat until-pass:3
echo "windows sweep hash: $(cat "$build/tests/conformance/sweep.txt.hash")"
