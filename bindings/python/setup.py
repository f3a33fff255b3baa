"""Builds numrt._numrt with CMake (the library's objects, the reference host and
the command's evaluator from this checkout), offline, into the wheel."""

import os
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        import pybind11

        target = Path(self.get_ext_fullpath(ext.name)).resolve()
        build = Path(self.build_temp).resolve() / "cmake"
        jobs = os.environ.get("NUMRT_JOBS", "4")
        subprocess.check_call([
            "cmake", "-S", str(HERE), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython_EXECUTABLE={sys.executable}",
            f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
            f"-DCMAKE_LIBRARY_OUTPUT_DIRECTORY={target.parent}",
        ])
        subprocess.check_call(["cmake", "--build", str(build), "--target", "_numrt", "-j", jobs])


setup(ext_modules=[Extension("numrt._numrt", sources=[])], cmdclass={"build_ext": CMakeBuild})
