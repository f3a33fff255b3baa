#!/usr/bin/env bash
# The Python package: built from this checkout and installed offline into a
# virtual environment of Debian's Python, its pytest suite, and the Python
# lines of the README and docs/python.md run as written; its Dask test starts
# a cluster of two worker processes on 127.0.0.1.
set -euo pipefail
. "$(dirname "$0")/../lib/common.sh"
stage_timer 60-python
ensure_build_packages
ensure_packages python3-dev python3-venv python3-pip python3-setuptools python3-wheel \
  python3-pybind11 python3-numpy python3-pytest python3-hypothesis python3-mypy \
  python3-pandas python3-dask python3-distributed
python=/usr/bin/python3   # Debian's: an interpreter earlier on the PATH may be another
venv="$root/build/python-venv"
[ -x "$venv/bin/python" ] || "$python" -m venv --system-site-packages "$venv"
cd "$root"
NUMRT_JOBS=$jobs "$venv/bin/pip" install --no-build-isolation --no-index --force-reinstall --no-deps \
  ./bindings/python
# From the root, so that the installed package is the one imported.
"$venv/bin/python" -m pytest -q -p no:cacheprovider bindings/python/tests
"$venv/bin/python" bindings/python/tests/readme_lines.py README.md docs/python.md
