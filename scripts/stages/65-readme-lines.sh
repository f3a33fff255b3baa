#!/usr/bin/env bash
# The documentation's command lines run as written: the command's lines
# (README, docs/cli.md), the embedding lines (install to /opt/numrt, the
# CMake consumer, the pkg-config host) and the Windows lines (MinGW build,
# install, numrt.exe under wine64), and every C, C++ and CMake block is a
# file of the repository or marked as a fragment
# (bindings/python/tests/readme_lines.py --commands).  Runs after 10-native
# (scripts/numrt finds build/native built) and 35-windows (its wine prefix).
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 65-readme-lines
ensure_build_packages
ensure_packages python3 g++-mingw-w64-x86-64-posix wine64

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="$root/build/x86_64-w64-mingw32/wineprefix"
  [ -f "$WINEPREFIX/system.reg" ] || WINEPREFIX="$root/build/win/wineprefix"
fi
export WINEPREFIX
mkdir -p "$WINEPREFIX"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
# This stage's wine server goes when it ends.
trap 'status=$?; "$wineserver" -k >/dev/null 2>&1 || true; echo "=== 65-readme-lines took $(( $(date +%s) - NUMRT_STAGE_START )) s"; exit $status' EXIT

cd "$root"
python3 bindings/python/tests/readme_lines.py --commands README.md
