#!/usr/bin/env bash
# The release files: scripts/release makes them into dist/, and once more
# from a clone in another directory under another time zone and umask; the
# two sets must be byte for byte the same (diffoscope shows what differs).
# Every version agrees with CMakeLists.txt's.  Then each file is installed
# the way its users install it, in a fresh Debian 12 system made here with
# debootstrap (no project package, no compiler at first):
#   - the library and command packages: numrt '3 + 0.5' prints 3.5;
#   - still without a compiler, the wheel into a venv over Debian's NumPy,
#     through which every vector file replays;
#   - the npm tarball, offline, into a scratch project run by Debian's nodejs;
#   - with libnumrt-dev and a compiler: a C host built through pkg-config and
#     two through find_package run, the source distribution builds a wheel
#     that works, and lintian finds nothing in any package;
# and the Windows archive in an empty wine prefix: numrt.exe (also through
# the recorder, numrt_record.dll), a host linked by MinGW against
# libnumrt.dll.a and one with no C runtime linked by lld-link against
# numrt.lib run.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
NUMRT_STAGE_NAME=70-release
NUMRT_STAGE_START=$(date +%s)
ensure_build_packages
ensure_packages git debootstrap diffoscope-minimal wine64 g++-mingw-w64-x86-64-posix clang-14 lld-14

stage=$root/build/release-stage
rootfs=$stage/rootfs
mounted=()
other=""
export WINEPREFIX=$stage/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
second_pid=""
cleanup() {
  local status=$? m
  # (errexit holds in the trap too: each step's status is its own.)
  if [ -n "$second_pid" ]; then
    kill -- -"$second_pid" 2>/dev/null || true
    wait "$second_pid" 2>/dev/null || true
  fi
  "$wineserver" -k >/dev/null 2>&1 || true
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
  # The system goes only when nothing is mounted in it any more.
  if [ -d "$rootfs" ] && ! grep -q " $rootfs/" /proc/mounts; then rm -rf --one-file-system "$rootfs"; fi
  if [ -n "$other" ]; then rm -rf "$other"; fi
  echo "=== $NUMRT_STAGE_NAME took $(( $(date +%s) - NUMRT_STAGE_START )) s"
  exit $status
}
trap cleanup EXIT
if [ -d "$rootfs" ]; then
  for m in dev/pts dev sys proc; do umount -l "$rootfs/$m" 2>/dev/null || true; done
  grep -q " $rootfs/" /proc/mounts && { echo "$rootfs: still mounted" >&2; exit 1; }
  rm -rf --one-file-system "$rootfs"
fi
rm -rf "$stage"
mkdir -p "$stage"
fail() { echo "FAILED: $*" >&2; exit 1; }
timed() { # LABEL COMMAND...: runs the command, and says how long it took
  local label=$1 start status=0
  shift
  start=$(date +%s)
  "$@" || status=$?
  echo "--- $label: $(( $(date +%s) - start )) s"
  return "$status"
}

# The fresh system is made while the release files are built.
debootstrap --variant=minbase bookworm "$rootfs" http://deb.debian.org/debian \
  >"$stage/debootstrap.log" 2>&1 &
debootstrap_pid=$!

dist=$root/dist
rm -rf "$dist"
timed "scripts/release" "$root/scripts/release" --out "$dist"
version=$(sed -n 's/^project(numrt VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' "$root/CMakeLists.txt")

# --- the same files from another directory, time zone and umask ----------
# made in the background (its own process group) while the fresh system
# checks the first run's files; compared at the end.
commit=$(git -C "$root" rev-parse HEAD)
other=$(mktemp -d /tmp/numrt-release-XXXXXX)
git clone -q "$root" "$other/checkout"
git -C "$other/checkout" checkout -q --detach "$commit"
setsid bash -c 'cd "$1" && umask 077 && TZ=Pacific/Kiritimati scripts/release --out "$2"' \
  second-run "$other/checkout" "$other/dist" >"$stage/second-run.log" 2>&1 &
second_pid=$!

# --- one version everywhere -------------------------------------------------
same_version() { # WHAT VALUE
  [ "$2" = "$version" ] || fail "$1 is '$2', CMakeLists.txt says $version"
}
for f in $(cd "$dist" && ls); do
  [ "$f" = SHA256SUMS ] || [[ $f == *"$version"* ]] || fail "$f: no $version in the name"
done
for f in "$dist"/*.deb; do same_version "$(basename "$f") Version" "$(dpkg-deb -f "$f" Version)"; done
same_version "the npm package.json" \
  "$(tar -xOzf "$dist/numrt-$version.tgz" package/package.json | python3 -c 'import json, sys; print(json.load(sys.stdin)["version"])')"
same_version "the wheel's METADATA" \
  "$(python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); print(next(z.read(n).decode() for n in z.namelist() if n.endswith(".dist-info/METADATA")))' "$dist"/numrt-"$version"-*.whl |
     sed -n 's/^Version: //p')"
same_version "the source distribution's PKG-INFO" \
  "$(tar -xOzf "$dist/numrt-$version.sdist.tar.gz" "numrt-$version/PKG-INFO" | sed -n 's/^Version: //p')"
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the files"

# --- the fresh system ---------------------------------------------------------
timed "waiting for debootstrap" wait "$debootstrap_pid" ||
  { tail -n 20 "$stage/debootstrap.log" >&2; fail "debootstrap"; }
for m in proc sys dev dev/pts; do
  mount --bind "/$m" "$rootfs/$m"
  mounted=("$rootfs/$m" "${mounted[@]}")
done
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
in_root() {
  chroot "$rootfs" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive NUMRT_JOBS="$jobs" "$@"
}
apt_in_root() {
  in_root apt-get -o DPkg::Lock::Timeout=600 -y -qq --no-install-recommends "$@" >/dev/null 2>&1 ||
    { in_root apt-get -y --no-install-recommends "$@" | tail -n 20; fail "apt-get $*"; }
}
in_root apt-get update -qq
release=/root/release
mkdir -p "$rootfs$release/dist" "$rootfs$release/src"
cp "$dist"/* "$rootfs$release/dist/"
# The checks' own files, from the release's source archive.
tar -xzf "$dist/numrt-$version.tar.gz" -C "$rootfs$release/src" --strip-components=1 \
  "numrt-$version/packaging/tests" "numrt-$version/examples/minimal_host" \
  "numrt-$version/tests/vectors" "numrt-$version/bindings/python/tests/vector_replay.py"
dist_in=$release/dist
# in_dist NAME: the path in the system of the Debian package NAME.
in_dist() { echo "$dist_in/$(cd "$dist" && ls "$1_${version}_"*.deb)"; }

# The library and the command, in a system with neither.
apt_in_root install "$(in_dist libnumrt0)" "$(in_dist numrt)"
sum=$(in_root numrt '3 + 0.5')
[ "$sum" = 3.5 ] || fail "numrt '3 + 0.5' printed '$sum'"
same_version "the installed numrt --version" "$(in_root numrt --version | sed -n '1s/^numrt //p')"
echo "Debian packages: numrt '3 + 0.5' prints $sum; $(in_root numrt --version | tail -n 1)"

# The wheel, with no compiler on the system.
apt_in_root install python3-venv python3-pip python3-numpy
for c in cc gcc c++ g++ clang; do
  in_root sh -c "! command -v $c >/dev/null" || fail "the system has a compiler ($c) before the wheel"
done
in_root python3 -m venv --system-site-packages /root/venv
in_root /root/venv/bin/pip install --no-index --quiet "$dist_in/$(cd "$dist" && ls numrt-"$version"-*.whl)"
same_version "numrt.__version__" "$(in_root /root/venv/bin/python -c 'import numrt; print(numrt.__version__)')"
in_root /root/venv/bin/python - "$release/src/tests/vectors" <<'EOF'
# Every vector file through the installed package (the Python suite's replay).
import pathlib
import sys

sys.path.insert(0, "/root/release/src/bindings/python/tests")
import numrt  # noqa: E402
from vector_replay import Replay, replay_file  # noqa: E402

files = sorted(pathlib.Path(sys.argv[1]).glob("*.txt"))
failures, skipped = [], []
for path in files:
    with numrt.Runtime() as rt:
        failures += [(path.name, *f) for f in replay_file(path, Replay(rt), skipped)]
for name, number, line, why in failures:
    print(f"{name}:{number}: {line}: {why}")
print(f"wheel: numrt {numrt.__version__} from {numrt.__file__}: {len(files)} vector files replayed,"
      f" {len(failures)} mismatches, {len(skipped)} lines the Python API cannot express")
sys.exit(1 if failures or not files else 0)
EOF

# The npm tarball, offline, with Debian's node.
apt_in_root install nodejs npm
node_version=$(in_root node --version)
in_root mkdir -p /root/scratch
echo '{ "name": "numrt-release-scratch", "private": true, "type": "module" }' >"$rootfs/root/scratch/package.json"
cp "$root/packaging/tests/npm_check.mjs" "$rootfs/root/scratch/"
engines=$(tar -xOzf "$dist/numrt-$version.tgz" package/package.json |
            python3 -c 'import json, sys; print(json.load(sys.stdin).get("engines", {}).get("node", ""))')
required=$(sed -n 's/^>= *\([0-9]*\).*/\1/p' <<<"$engines")
major=${node_version#v}
major=${major%%.*}
if [ -n "$engines" ] && { [ -z "$required" ] || [ "$major" -lt "$required" ]; }; then
  # A node the package does not support: the install must refuse, saying why.
  if message=$(in_root sh -c "cd /root/scratch && npm install --offline --engine-strict --no-audit --no-fund $dist_in/numrt-$version.tgz" 2>&1); then
    fail "npm installed numrt (engines: node $engines) for node $node_version"
  fi
  grep -q "EBADENGINE\|engine" <<<"$message" || fail "npm refused node $node_version without naming engines: $message"
  echo "npm: node $node_version is refused by engines (node $engines): $(grep -m1 -i engine <<<"$message")"
else
  in_root sh -c "cd /root/scratch && npm install --offline --no-audit --no-fund --loglevel=error $dist_in/numrt-$version.tgz >/dev/null"
  out=$(in_root sh -c "cd /root/scratch && node npm_check.mjs")
  echo "npm: $out"
  same_version "the installed npm package" "$(sed -n 's/.*numrt \([0-9.]*\):.*/\1/p' <<<"$out")"
fi

# With the development package and a compiler.
apt_in_root install "$(in_dist libnumrt-dev)" gcc g++ libc6-dev make cmake pkg-config \
  python3-dev python3-pybind11 python3-setuptools python3-wheel lintian
tests=$release/src/packaging/tests
out=$(in_root sh -c "cd /root && cc -std=c11 -O2 -Wall -Wextra -Werror -o pkg_config_host $tests/linked_host.c \$(pkg-config --cflags --libs numrt) && ./pkg_config_host")
[ "$out" = "3 + 0.5 = 3.5" ] || fail "the pkg-config host printed '$out'"
in_root cmake -S "$tests/find_package" -B /root/find_package -DNUMRT_EXPECTED_VERSION="$version" >/dev/null
in_root cmake --build /root/find_package >/dev/null
for host in linked_host loading_host; do
  out=$(in_root /root/find_package/$host)
  [ "$out" = "3 + 0.5 = 3.5" ] || fail "the find_package $host printed '$out'"
done
echo "libnumrt-dev: the pkg-config host and both find_package hosts print 3 + 0.5 = 3.5"
# The recorder in place of the library, and its recording replayed.
if [ -n "$(cd "$dist" && ls numrt-record_"$version"_*.deb 2>/dev/null)" ]; then
  apt_in_root install "$(in_dist numrt-record)"
  recorder=$(in_root dpkg -L numrt-record | grep '/libnumrt_record\.so$')
  out=$(in_root env NUMRT_RECORD=/root/host.rec /root/find_package/loading_host "$recorder")
  [ "$out" = "3 + 0.5 = 3.5" ] || fail "the host through the recorder printed '$out'"
  in_root numrt check /root/host.rec >/dev/null || fail "numrt check of the recording"
  echo "numrt-record: a host through $recorder prints $out; numrt check replays its $(grep -c ' => ' "$rootfs/root/host.rec") calls"
fi
timed "the source distribution" in_root /root/venv/bin/pip wheel --no-index --no-build-isolation --no-deps \
  --quiet -w /root/sdist-wheel "$dist_in/numrt-$version.sdist.tar.gz"
in_root /root/venv/bin/pip install --no-index --quiet --force-reinstall --no-deps "/root/sdist-wheel/$(cd "$rootfs/root/sdist-wheel" && ls numrt-*.whl)"
out=$(in_root /root/venv/bin/python -c 'import numrt; print(numrt.__version__, numrt.Runtime().eval("3 + 0.5"))')
[ "$out" = "$version 3.5" ] || fail "the wheel built from the source distribution gave '$out'"
echo "source distribution: builds a wheel whose numrt $out"
in_root sh -c "cd $dist_in && lintian --fail-on error,warning,info,pedantic --display-info --pedantic *.deb" ||
  fail "lintian"
echo "lintian: no tag in $(cd "$dist" && ls ./*.deb | wc -l) packages"

# --- the Windows archive in an empty wine prefix -----------------------------
windows=$stage/windows
mkdir -p "$windows"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
  "$dist/numrt-$version-windows-x64.zip" "$windows"
archive=$windows/numrt-$version-windows-x64
wine() { timeout 120 "$root/cmake/toolchains/wine-run.sh" "$@" 2>/dev/null; }
timeout 300 "$root/cmake/toolchains/wine-run.sh" wineboot --init >/dev/null 2>&1 </dev/null
out=$(wine "$archive/bin/numrt.exe" '3 + 0.5' | tr -d '\r')
[ "$out" = 3.5 ] || fail "numrt.exe '3 + 0.5' printed '$out'"
same_version "numrt.exe --version" "$(wine "$archive/bin/numrt.exe" --version | tr -d '\r' | sed -n '1s/^numrt //p')"
x86_64-w64-mingw32-gcc-posix -std=c11 -O2 -Wall -Wextra -I"$archive/include" \
  "$root/packaging/tests/linked_host.c" -L"$archive/lib" -lnumrt -o "$archive/bin/mingw_host.exe"
out=$(wine "$archive/bin/mingw_host.exe" | tr -d '\r')
[ "$out" = "3 + 0.5 = 3.5" ] || fail "the MinGW host printed '$out'"
# No C runtime: the entry point is the host's own, numrt.dll its one import.
clang-14 --target=x86_64-pc-windows-msvc -ffreestanding -fno-stack-protector -O2 -DNUMRT_NO_C_RUNTIME \
  -I"$archive/include" -c "$root/packaging/tests/linked_host.c" -o "$windows/no_c_runtime.obj"
lld-link-14 /nologo /entry:numrt_host_start /subsystem:console /nodefaultlib \
  /out:"$archive/bin/no_c_runtime_host.exe" "$windows/no_c_runtime.obj" "$archive/lib/numrt.lib"
wine "$archive/bin/no_c_runtime_host.exe" || fail "the lld-link host exited with $?"
# The recorder in place of the DLL, and its recording replayed.
out=$(cd "$archive/bin" && NUMRT_RECORD=release.rec wine numrt.exe --library numrt_record.dll '3 + 0.5' |
        tr -d '\r')
[ "$out" = 3.5 ] || fail "numrt.exe through numrt_record.dll printed '$out'"
(cd "$archive/bin" && wine numrt.exe check release.rec >/dev/null) || fail "numrt.exe check of the recording"
echo "Windows: numrt.exe '3 + 0.5' prints 3.5, through numrt_record.dll too (its recording replays);"
echo "  the MinGW host and the lld-link host (no C runtime) run"
# --- the second run: the same bytes -----------------------------------------
timed "waiting for the second run" wait "$second_pid" ||
  { tail -n 40 "$stage/second-run.log" >&2; second_pid=""; fail "the second run of scripts/release"; }
second_pid=""
grep "^--- " "$stage/second-run.log" | sed 's/^--- /--- second run: /'
[ "$(cd "$dist" && ls)" = "$(cd "$other/dist" && ls)" ] ||
  fail "the second run made other files: $(cd "$other/dist" && ls | tr '\n' ' ')"
differ=0
for f in $(cd "$dist" && ls); do
  if ! cmp -s "$dist/$f" "$other/dist/$f"; then
    echo "--- $f differs between the two runs:"
    timeout 300 diffoscope --text - "$dist/$f" "$other/dist/$f" | head -n 200 || true
    differ=1
  fi
done
[ "$differ" -eq 0 ] || fail "the release files are not reproducible"
echo "reproducible: the $(ls "$dist" | wc -l) files of both runs are identical"
echo "versions: $version in every file name, the Debian control files, numrt --version, numrt.exe --version,"
echo "  numrt.__version__, the wheel's and the source distribution's metadata and the npm package"
