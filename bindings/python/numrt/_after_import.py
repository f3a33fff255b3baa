"""Runs a function right after a module has been imported, without importing
it: numrt registers its currency dtype with pandas and with Dask's dataframes
the moment a program imports them, since importing either itself would cost
about as much again as numrt with NumPy."""

from __future__ import annotations

import sys
from typing import Any, Callable


class _AfterImport:
    """Finds nothing itself: when its module is about to be loaded, it leaves
    sys.meta_path, lets the other finders find the module, and runs the
    function on it right after the module's own code has run."""

    def __init__(self, name: str, then: Callable[[Any], None]) -> None:
        self.name = name
        self.then = then

    def find_spec(self, fullname: str, path: Any, target: Any = None) -> Any:
        if fullname != self.name:
            return None
        import importlib.util

        if self in sys.meta_path:
            sys.meta_path.remove(self)
        found = importlib.util.find_spec(fullname)
        loader = None if found is None else found.loader
        if loader is None or not hasattr(loader, "exec_module"):
            return found
        run = loader.exec_module
        then = self.then

        def exec_module(module: Any) -> None:
            run(module)
            then(module)

        setattr(loader, "exec_module", exec_module)
        return found


def after_import(name: str, then: Callable[[Any], None]) -> None:
    """Runs then(module) right after the module called name is imported; one
    waiting hook for each name, however often it is asked for."""
    if not any(isinstance(f, _AfterImport) and f.name == name for f in sys.meta_path):
        sys.meta_path.insert(0, _AfterImport(name, then))
