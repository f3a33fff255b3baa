"""The stubs under mypy --strict: a typed example of everyday use checks
clean against them (every assert_type holds), and so does the package; and
each line of misuse below is reported, so that the array forms' overloads
are not so loose that anything passes."""

import re
import subprocess
import sys
from pathlib import Path

import pytest

import numrt

EXAMPLE = Path(__file__).with_name("typed_usage.py")

# Each line a mistake mypy must report on that line.
MISUSE = [
    'rt.sqrt(values, errors="ignore")',                # no such policy
    'rt.sqrt("2")',                                    # a text is no number
    'paid: float = rt.pmt(values, 12, 1000.0)',        # an array of payments
    'root: float = rt.sqrt(values)',
    'amounts: CurrencyArray = rt.divide(CurrencyArray(["1"]), 2)',  # Currency / int is a Double
    'alone: npt.NDArray[Any] = rt.round(values, 2, errors="mask")',  # a pair
    'rt.add(values, 1, result="Text")',
    'rt.multiply(values, {})',
    'total: float = rt.npv(0.1, [[1.0, 2.0]])',       # rows of flows: an array
]


def test_the_typed_example_runs():
    pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
    sys.path.insert(0, str(EXAMPLE.parent))
    try:
        import typed_usage
    finally:
        sys.path.pop(0)
    typed_usage.main()


def test_the_example_and_the_package_pass_mypy_strict_and_misuse_fails(tmp_path):
    pytest.importorskip("mypy", reason="mypy is not installed (Debian: python3-mypy)")
    package = Path(numrt.__file__).parent
    head = ["from typing import Any", "import numpy as np", "import numpy.typing as npt", "import numrt",
            "from numrt import CurrencyArray", "rt = numrt.Runtime()", "values = np.array([1.0, 2.0])"]
    misuse = tmp_path / "misuse.py"
    misuse.write_text("\n".join(head + MISUSE) + "\n")
    # The package as installed (its stubs and py.typed), checked from outside
    # the source tree so that the installed copy is the one found.
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"),
         str(EXAMPLE), str(package / "__init__.py"), str(package / "_numrt.pyi"), str(misuse)],
        cwd=tmp_path, capture_output=True, text=True)
    errors = [line for line in result.stdout.splitlines() if ": error:" in line]
    elsewhere = [line for line in errors if not line.startswith((str(misuse), f"{misuse.name}:"))]
    assert not elsewhere, result.stdout + result.stderr
    flagged = {int(re.match(r"[^:]+:(\d+):", line).group(1)) for line in errors}
    for number, line in enumerate(MISUSE, start=len(head) + 1):
        assert number in flagged, f"mypy let through: {line}"
