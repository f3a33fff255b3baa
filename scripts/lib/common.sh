# Shared by the scripts: the project root, the job count, and installing
# missing Debian packages when run as root on a fresh machine.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=${NUMRT_JOBS:-$(nproc 2>/dev/null || echo 2)}

# ensure_packages PKG...: installs whichever of the packages are missing.
# Needs root; without it, says what is missing and fails.  Another install
# holding the package lock is waited for (up to ten minutes), not failed.
# The time the install takes (the package lists' update included) is
# printed, and appended to the file NUMRT_INSTALL_TIMES names, if any, as
# "wall microseconds, processor clock ticks": scripts/test sets it for each
# stage and counts the installs apart from the stage's own work.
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
  echo "--- installing ${missing[*]}"
  local apt=(apt-get -o DPkg::Lock::Timeout=600)
  local self=$BASHPID start_us=${EPOCHREALTIME//[!0-9]/} start_ticks
  start_ticks=$(numrt_children_ticks "$self")
  local status=0
  if ! numrt_apt_lists_fresh; then
    numrt_apt_update "${apt[@]}" || status=$?
    [ "$status" -eq 0 ] && numrt_apt_lists_updated
  fi
  if [ "$status" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends \
      "${missing[@]}" >/dev/null || status=$?
  fi
  local wall_us=$(( ${EPOCHREALTIME//[!0-9]/} - start_us ))
  local ticks=$(( $(numrt_children_ticks "$self") - start_ticks ))
  local outcome="installed ${#missing[@]} packages"
  [ "$status" -eq 0 ] || outcome="installing FAILED (status $status)"
  echo "--- $outcome in $(numrt_seconds "$wall_us") s ($(( ticks / $(getconf CLK_TCK) )) s of processor time)"
  [ -n "${NUMRT_INSTALL_TIMES:-}" ] && echo "$wall_us $ticks" >>"$NUMRT_INSTALL_TIMES"
  return $status
}

# numrt_apt_update APT...: updates the package lists.  apt-get waits for the
# package lock (DPkg::Lock::Timeout) but not for the lists' own lock, which
# another update holds: that one is waited for here, up to ten minutes.
numrt_apt_update() {
  local output status waited=0
  while :; do
    status=0
    output=$(LC_ALL=C "$@" update -qq 2>&1) || status=$?
    if [ "$status" -eq 0 ] || ! grep -q "Could not get lock /var/lib/apt/lists/lock" <<<"$output" ||
       [ "$waited" -ge 600 ]; then
      [ -n "$output" ] && echo "$output" >&2
      return "$status"
    fi
    [ "$waited" -eq 0 ] && echo "--- waiting for another update of the package lists"
    sleep 5
    waited=$((waited + 5))
  done
}

# The package lists are updated once a run: scripts/test names a stamp file
# in NUMRT_APT_STAMP that every stage sees; a script run alone updates once.
numrt_apt_lists_fresh() {
  if [ -n "${NUMRT_APT_STAMP:-}" ]; then [ -f "$NUMRT_APT_STAMP" ]; else [ -n "${NUMRT_APT_UPDATED:-}" ]; fi
}
numrt_apt_lists_updated() {
  if [ -n "${NUMRT_APT_STAMP:-}" ]; then : >"$NUMRT_APT_STAMP"; else export NUMRT_APT_UPDATED=1; fi
}

# numrt_children_ticks PID: the processor clock ticks (user + system) of the
# process's children that have finished and been waited for.
numrt_children_ticks() {
  local stat fields
  read -r stat </proc/"$1"/stat
  # The fields after the command name (which may hold blanks), from the
  # state on: cutime and cstime are the 14th and 15th.
  read -r -a fields <<<"${stat##*) }"
  echo $(( fields[13] + fields[14] ))
}

# numrt_seconds MICROSECONDS: the seconds with one decimal.
numrt_seconds() {
  printf '%d.%d' $(( $1 / 1000000 )) $(( $1 % 1000000 / 100000 ))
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
# numrt_cross_packages TARGET...: the Debian compiler packages of the targets.
numrt_cross_packages() {
  local target package
  for target in "$@"; do
    IFS=: read -r _ package _ <<<"$target"
    echo "$package"
  done
}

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
