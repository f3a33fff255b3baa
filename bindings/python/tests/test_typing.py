"""The stubs under mypy --strict: a typed example of everyday use checks
clean against them (every assert_type holds), and so does the package."""

import subprocess
import sys
from pathlib import Path

import pytest

import numrt

EXAMPLE = Path(__file__).with_name("typed_usage.py")


def test_the_typed_example_runs():
    sys.path.insert(0, str(EXAMPLE.parent))
    try:
        import typed_usage
    finally:
        sys.path.pop(0)
    typed_usage.main()


def test_the_example_and_the_package_pass_mypy_strict(tmp_path):
    pytest.importorskip("mypy", reason="mypy is not installed (Debian: python3-mypy)")
    package = Path(numrt.__file__).parent
    # The package as installed (its stubs and py.typed), checked from outside
    # the source tree so that the installed copy is the one found.
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
         str(EXAMPLE), str(package / "__init__.py"), str(package / "_numrt.pyi")],
        cwd=tmp_path, capture_output=True, text=True)
    assert result.returncode == 0, result.stdout + result.stderr
