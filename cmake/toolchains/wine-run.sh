#!/bin/sh
# Runs a Windows program under wine64 without a display: quiet, and in the
# wine prefix the caller names (WINEPREFIX), else one kept beside the build
# tree's programs.  Debian installs wine64 under /usr/lib/wine; a `wine`
# wrapper on the PATH is used when there is one.
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES
if [ -z "${WINEPREFIX:-}" ]; then
  WINEPREFIX="${NUMRT_WINEPREFIX:-$HOME/.numrt-wine}"
fi
export WINEPREFIX
for wine in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
  if [ -n "$wine" ] && [ -x "$wine" ]; then
    exec "$wine" "$@"
  fi
done
echo "wine-run.sh: no wine64 found (Debian package wine64)" >&2
exit 127
