"""Builds numrt._numrt with CMake (the library's objects, the reference host and
the command's evaluator from this checkout), offline, into the wheel."""

import os
import re
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent
# The project's tree: two levels up in a checkout, project/ in a source
# distribution (which carries src/, host/, record/, expression/, include/,
# cmake/ and tools/ there, beside this package's own src/).
ROOT = HERE / "project" if (HERE / "project" / "CMakeLists.txt").is_file() else HERE.parent.parent


def project_version():
    """The version of the project() line of the tree's CMakeLists.txt: the one
    place it is written."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    match = re.search(r"^project\(numrt\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", text, re.MULTILINE)
    if match is None:
        raise RuntimeError(f"no project(numrt VERSION ...) line in {ROOT / 'CMakeLists.txt'}")
    return match.group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("NUMRT_JOBS", "4")
        subprocess.check_call([
            "cmake", "-S", str(HERE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DNUMRT_ROOT={ROOT}",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            f"-DCMAKE_LIBRARY_OUTPUT_DIRECTORY={target.parent}",
        ])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_numrt", "-j", jobs])


setup(
    version=project_version(),
    ext_modules=[Extension("numrt._numrt", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
)
