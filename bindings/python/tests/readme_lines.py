"""Runs the documentation's lines as written, from the repository root.

  readme_lines.py README.md
      the README's Python section: each shell line of its ```sh block and
      the whole ```python block, every output line checked against the value
      its line's comment names ("# 3.5")  (scripts/stages/60-python.sh)
  readme_lines.py --commands README.md
      the command, embedding and Windows lines: every ```sh block of the
      README's "The numrt command" and "Embedding" sections, of
      docs/embedding.md, of docs/cli.md (but its throughput), of
      docs/porting.md and of the "Windows x64" section of
      docs/platforms.md, one line at a time; each ```text transcript of
      those pages ("$ numrt ..." and what it prints, standard error
      included) exactly as shown; and
      every C, C++ and CMake block of the README and docs/*.md is either a
      whole file of the repository (marked <!-- file: PATH --> on the line
      before it, and equal to that file) or says it is a fragment on its
      first line  (scripts/stages/65-readme-lines.sh)

A shell line passes when it exits 0 and, if it prints one line and has a
comment, when the comment starts with that line ("# 3.5", "# 3.5: why");
for a longer output the comment names its first line or says what it is.
An `export` line holds for the lines after it on the same page."""

import re
import subprocess
import sys
from pathlib import Path

# (page, section heading or None for the whole page, headings left out)
COMMAND_PAGES = [
    ("README.md", "## The numrt command", ()),
    ("README.md", "## Embedding", ()),
    ("docs/embedding.md", None, ()),
    ("docs/cli.md", None, ("## Throughput",)),
    ("docs/platforms.md", "## Windows x64", ()),
    ("docs/porting.md", None, ()),
]
CHECKED_LANGUAGES = ("c", "cpp", "c++", "cmake")


def headings(text: str) -> list:
    """(line index, level, heading) of every heading outside fenced blocks."""
    out, fenced = [], False
    for i, line in enumerate(text.split("\n")):
        if line.startswith("```"):
            fenced = not fenced
        elif not fenced and re.match(r"#+ ", line):
            out.append((i, len(line) - len(line.lstrip("#")), line))
    return out


def section_lines(text: str, heading: str):
    """The line range of a heading's section: up to the next heading of its
    level or above."""
    found = headings(text)
    for k, (i, level, line) in enumerate(found):
        if line == heading:
            end = next((j for j, lv, _ in found[k + 1:] if lv <= level), None)
            return i, end if end is not None else len(text.split("\n"))
    sys.exit(f"no '{heading}' section")


def section(text: str, heading: str) -> str:
    lines = text.split("\n")
    start, end = section_lines(text, heading)
    return "\n".join(lines[start + 1:end]) + "\n"


def without(text: str, left_out) -> str:
    for heading in left_out:
        lines = text.split("\n")
        start, end = section_lines(text, heading)
        text = "\n".join(lines[:start] + lines[end:])
    return text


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


def python_section(root: Path, readme: Path) -> bool:
    text = section(readme.read_text(encoding="utf-8"), "## Python")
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
    return ok


def comment_of(line: str) -> str:
    """The comment after two blanks and a #, outside quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            quote = None if c == quote else quote
        elif c in "'\"":
            quote = c
        elif line.startswith("  #", i) or line.startswith("\t#", i):
            return line[i:].strip()[1:].strip()
    return ""


def names_output(comment: str, first: str) -> bool:
    if not comment.startswith(first):
        return False
    rest = comment[len(first):]
    return rest == "" or rest[0] in " :,("


def run_line(root: Path, where: str, exports: list, line: str) -> bool:
    script = "\n".join(exports + [line])
    run = subprocess.run(["bash", "-c", script], cwd=root, capture_output=True, text=True)
    if run.returncode != 0:
        print(f"{where}: failed ({run.returncode}): {line}\n{run.stdout}{run.stderr}")
        return False
    lines = [x.strip() for x in run.stdout.splitlines() if x.strip()]
    comment = comment_of(line)
    if len(lines) == 1 and comment and not names_output(comment, lines[0]):
        print(f"{where}: {line}\n  printed {lines[0]!r}; the comment says {comment!r}")
        return False
    return True


def command_lines(root: Path) -> bool:
    ok = True
    for page, heading, left_out in COMMAND_PAGES:
        text = (root / page).read_text(encoding="utf-8")
        if heading:
            text = section(text, heading)
        text = without(text, left_out)
        exports = []
        for block in blocks(text, "sh"):
            for line in block.splitlines():
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                if line.startswith("export "):
                    exports.append(line.split("  #")[0])
                    continue
                ok &= run_line(root, f"{page} {heading or ''}".strip(), exports, line)
    return ok


def transcripts(root: Path) -> bool:
    """Each ```text block of the command pages that starts with "$ numrt"
    is a transcript: every "$ " line runs (with the page's exports) and
    prints exactly the lines after it, standard error included."""
    ok = True
    for page, heading, left_out in COMMAND_PAGES:
        text = (root / page).read_text(encoding="utf-8")
        if heading:
            text = section(text, heading)
        text = without(text, left_out)
        exports = [line.split("  #")[0] for block in blocks(text, "sh")
                   for line in block.splitlines() if line.startswith("export ")]
        for block in blocks(text, "text"):
            if not block.startswith("$ numrt"):
                continue
            runs = []
            for line in block.splitlines():
                if line.startswith("$ "):
                    runs.append((line[2:], []))
                else:
                    runs[-1][1].append(line)
            for command, wanted in runs:
                script = "\n".join(exports + [command + " 2>&1"])
                run = subprocess.run(["bash", "-c", script], cwd=root,
                                     capture_output=True, text=True)
                if run.stdout.splitlines() != wanted:
                    print(f"{page}: $ {command}\n  prints:\n{run.stdout}"
                          f"  the page shows:\n" + "\n".join(wanted))
                    ok = False
    return ok


def code_blocks(root: Path) -> bool:
    """Each C, C++ or CMake block is a whole file of the repository or a
    fragment that says so."""
    ok = True
    pages = [root / "README.md"] + sorted((root / "docs").glob("*.md"))
    for page in pages:
        text = page.read_text(encoding="utf-8")
        pattern = r"(?:^<!-- file: (\S+) -->\n)?^```(\S+)\n(.*?)^```"
        for m in re.finditer(pattern, text, re.M | re.S):
            name, language, body = m.group(1), m.group(2), m.group(3)
            if language not in CHECKED_LANGUAGES:
                continue
            where = f"{page.relative_to(root)}:{text.count(chr(10), 0, m.start()) + 1}"
            if name:
                if (root / name).read_text(encoding="utf-8") != body:
                    print(f"{where}: the block differs from {name}")
                    ok = False
            elif "fragment" not in body.splitlines()[0]:
                print(f"{where}: a {language} block that is neither a file "
                      "(<!-- file: PATH --> before it) nor marked as a fragment")
                ok = False
    return ok


def main() -> int:
    if sys.argv[1] == "--commands":
        readme = Path(sys.argv[2]).resolve()
        root = readme.parent
        ok = code_blocks(root)
        ok &= command_lines(root)
        ok &= transcripts(root)
        print("README and docs command lines:", "as written" if ok else "FAILED")
        return 0 if ok else 1
    readme = Path(sys.argv[1]).resolve()
    return 0 if python_section(readme.parent, readme) else 1


if __name__ == "__main__":
    sys.exit(main())
