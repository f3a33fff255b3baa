"""Runs the Python lines of the documentation as written, from the
repository root: each shell line of a ```sh block and each whole ```python
block, checking every output line against the value its line's comment
names ("# 3.5").  Of a page with a '## Python' section (the README) only
that section is run; of any other page given (docs/python.md), the whole
page.

    python readme_lines.py README.md docs/python.md
"""

import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[3]


def python_lines(page: str) -> str:
    match = re.search(r"^## Python\n(.*?)(?=^## |\Z)", page, re.M | re.S)
    return match.group(1) if match else page


def blocks(text: str, language: str) -> list:
    return re.findall(rf"^```{language}\n(.*?)^```", text, re.M | re.S)


def expected(lines) -> list:
    out = []
    for line in lines:
        m = re.search(r"\s#\s(.+)$", line)
        if m and "print(" in line:
            out.append(m.group(1).strip())
    return out


def check(what: str, output: str, wanted: list) -> bool:
    got = [line.strip() for line in output.splitlines() if line.strip()]
    if wanted and got != wanted:
        print(f"{what}: printed {got}, the page says {wanted}")
        return False
    return True


def run_page(path: Path) -> tuple:
    """Runs the page's lines; gives (every line as written, lines run)."""
    name = path.relative_to(ROOT)
    text = python_lines(path.read_text(encoding="utf-8"))
    ok = True
    count = 0
    for block in blocks(text, "sh"):
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            count += 1
            run = subprocess.run(["bash", "-c", line], cwd=ROOT, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"{name} line failed ({run.returncode}): {line}\n{run.stdout}{run.stderr}")
                ok = False
                continue
            ok &= check(f"{name} line {line!r}", run.stdout, expected([line]))
    python = ROOT / "build/python-venv/bin/python"
    for block in blocks(text, "python"):
        count += 1
        run = subprocess.run([str(python), "-c", block], cwd=ROOT, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"{name} Python block failed:\n{run.stderr}")
            ok = False
            continue
        ok &= check(f"{name} Python block", run.stdout, expected(block.splitlines()))
    return ok, count


def main() -> int:
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ok = True
    for arg in sys.argv[1:]:
        page_ok, count = run_page(Path(arg).resolve())
        if count == 0:
            print(f"{arg}: no Python lines found")
            page_ok = False
        print(f"{arg}: {count} Python lines and blocks", "as written" if page_ok else "FAILED")
        ok &= page_ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
