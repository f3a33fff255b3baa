# Shared by the scripts: the project root, the job count, and installing
# missing Debian packages when run as root on a fresh machine.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${NUMRT_JOBS:-$(nproc 2>/dev/null || echo 2)}

# ensure_packages PKG...: installs whichever of the packages are missing.
# Needs root; without it, says what is missing and fails.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing Debian packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  if [ -z "${NUMRT_APT_UPDATED:-}" ]; then
    apt-get update -qq
    export NUMRT_APT_UPDATED=1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The packages every build needs (libedit-dev: the numrt command's line
# editing).
ensure_build_packages() {
  ensure_packages cmake make g++ libgtest-dev libgmock-dev binutils pkg-config libedit-dev
}

# stage_timer NAME: prints how long the stage took when its script ends.
stage_timer() {
  NUMRT_STAGE_NAME=$1
  NUMRT_STAGE_START=$(date +%s)
  trap 'echo "=== $NUMRT_STAGE_NAME took $(( $(date +%s) - NUMRT_STAGE_START )) s"' EXIT
}

# The cross targets: toolchain file name, Debian compiler package, and
# optionally the suite: "core" for the core suite (see
# numrt_core_suite_exclude), "emulated" for the whole suite but the stress
# run, which under qemu-user measures the emulator's threads more than ours
# (it runs natively, under both sanitizer stages and on i686); nothing for
# the whole suite.
numrt_cross_targets="arm-linux-gnueabi:g++-arm-linux-gnueabi:emulated
  aarch64-linux-gnu:g++-aarch64-linux-gnu:core
  i686-linux-gnu:g++-i686-linux-gnu
  s390x-linux-gnu:g++-s390x-linux-gnu:core
  powerpc-linux-gnu:g++-powerpc-linux-gnu:core
  riscv64-linux-gnu:g++-riscv64-linux-gnu:core
  arm-linux-gnueabihf:g++-arm-linux-gnueabihf:core"
# The core suite is every test but these long ones (two thirds of the suite's
# processor time under qemu): the stress run of parallel instances, the round
# trip of every day, and the accuracy report against long double.  The
# conformance sweep is always in it.
numrt_core_suite_exclude='^(Stress\.|DateSlotTest\.EveryDay|AccuracyReport\.)'
numrt_emulated_suite_exclude='^Stress\.'

# For the builds that only run tests (cross targets, Windows): the code of
# RelWithDebInfo without its debug information, which takes a fifth of the
# compile time.
numrt_no_debug_info=(-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
                     -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG")
