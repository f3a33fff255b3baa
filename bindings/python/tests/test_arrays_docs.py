"""docs/python-arrays.md as written: each Python block runs, and every line
that prints shows what its comment says ("# [0, 11, 6]")."""

import contextlib
import io
import re
from pathlib import Path

import pytest

PAGE = Path(__file__).resolve().parents[3] / "docs" / "python-arrays.md"
BLOCKS = re.findall(r"^```python\n(.*?)^```", PAGE.read_text(encoding="utf-8"), re.M | re.S) if PAGE.exists() else []


@pytest.mark.skipif(not BLOCKS, reason="docs/python-arrays.md is not beside this checkout")
@pytest.mark.parametrize("block", BLOCKS, ids=[f"block{i}" for i in range(len(BLOCKS))])
def test_the_pages_python_blocks_print_what_they_say(block):
    if "pandas" in block:
        pytest.importorskip("pandas")
    wanted = [m.group(1).strip() for line in block.splitlines()
              if "print(" in line and (m := re.search(r"\s#\s(.+)$", line))]
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(block, str(PAGE), "exec"), {})
    assert [line.strip() for line in printed.getvalue().splitlines() if line.strip()] == wanted
