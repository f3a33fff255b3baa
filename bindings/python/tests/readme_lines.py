"""Runs the lines of the README's Python section as written, from the
repository root: each shell line of its ```sh block and the whole ```python
block, checking every output line against the value its line's comment
names ("# 3.5")."""

import re
import subprocess
import sys
from pathlib import Path


def section(readme: str) -> str:
    match = re.search(r"^## Python\n(.*?)(?=^## )", readme, re.M | re.S)
    if not match:
        sys.exit("README.md has no '## Python' section")
    return match.group(1)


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
        print(f"README {what}: printed {got}, the README says {wanted}")
        return False
    return True


def main() -> int:
    readme = Path(sys.argv[1]).resolve()
    root = readme.parent
    text = section(readme.read_text(encoding="utf-8"))
    ok = True
    for block in blocks(text, "sh"):
        for line in block.splitlines():
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            run = subprocess.run(["bash", "-c", line], cwd=root, capture_output=True, text=True)
            if run.returncode != 0:
                print(f"README line failed ({run.returncode}): {line}\n{run.stdout}{run.stderr}")
                ok = False
                continue
            ok &= check(f"line {line!r}", run.stdout, expected([line]))
    python = root / "build/python-venv/bin/python"
    for block in blocks(text, "python"):
        run = subprocess.run([str(python), "-c", block], cwd=root, capture_output=True, text=True)
        if run.returncode != 0:
            print(f"README Python block failed:\n{run.stderr}")
            ok = False
            continue
        ok &= check("Python block", run.stdout, expected(block.splitlines()))
    print("README Python lines:", "as written" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
