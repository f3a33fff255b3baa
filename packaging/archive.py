"""Zip archives whose bytes depend only on their files' contents.

    python3 packaging/archive.py zip DIR OUT.zip   DIR's files, under DIR's name
    python3 packaging/archive.py redo FILE.zip     FILE rewritten the same way

Entries are in sorted order, every one dated SOURCE_DATE_EPOCH (UTC), with
the mode 0644 (0755 for a file with an execute bit), no owner and no extra
fields: what the umask, the time zone and the clock of the build left in
the files' metadata does not reach the archive.
"""

import os
import sys
import time
import zipfile


def _date():
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "315532800"))
    # A zip date cannot be before 1980.
    return time.gmtime(max(epoch, 315532800))[:6]


def _entry(name, executable):
    info = zipfile.ZipInfo(name, date_time=_date())
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 3  # Unix, so that the mode below is read
    info.external_attr = ((0o100755 if executable else 0o100644) << 16)
    return info


def _write(out, entries):
    """entries: (name, bytes, executable), written sorted by name."""
    with zipfile.ZipFile(out, "w") as archive:
        for name, data, executable in sorted(entries):
            archive.writestr(_entry(name, executable), data, compresslevel=9)


def zip_directory(directory, out):
    top = os.path.basename(os.path.normpath(directory))
    entries = []
    for parent, _, files in os.walk(directory):
        for file in files:
            path = os.path.join(parent, file)
            name = top + "/" + os.path.relpath(path, directory).replace(os.sep, "/")
            with open(path, "rb") as f:
                entries.append((name, f.read(), os.access(path, os.X_OK)))
    _write(out, entries)


def redo(path):
    entries = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            if info.is_dir():
                continue
            mode = (info.external_attr >> 16) & 0o777
            entries.append((info.filename, archive.read(info), bool(mode & 0o111)))
    _write(path + ".new", entries)
    os.replace(path + ".new", path)


def main(argv):
    if len(argv) == 4 and argv[1] == "zip":
        zip_directory(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "redo":
        redo(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
