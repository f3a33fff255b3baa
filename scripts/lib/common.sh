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
# optionally "core" for the targets that run the core suite (see
# numrt_core_suite_exclude) instead of the whole one.
numrt_cross_targets="arm-linux-gnueabi:g++-arm-linux-gnueabi
  aarch64-linux-gnu:g++-aarch64-linux-gnu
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
