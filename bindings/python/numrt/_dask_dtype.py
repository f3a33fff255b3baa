"""The currency dtype in Dask's dataframes.

Dask works out the dtype of every operation's result before it runs, by
applying the operation to a small non-empty stand-in of each column (and of
each scalar a reduction gives); for an extension dtype it asks
``dask.dataframe.extensions.make_array_nonempty`` and ``make_scalar`` for
them.  This module registers both for the currency dtype as soon as
``numrt.pandas_ext`` and ``dask.dataframe`` are both imported, in whichever
order they come: importing Dask's dataframes costs about as much again as
pandas itself, so numrt does not import it, it waits for it.
"""

from __future__ import annotations

import sys
import threading
from typing import Any

from ._after_import import after_import

_EXTENSIONS = "dask.dataframe.extensions"
_lock = threading.Lock()
_registered = False


def _register(extensions: Any) -> None:
    """The stand-ins of the dtype and of its scalar on Dask's two dispatchers."""
    global _registered
    from . import pandas_ext
    from ._numrt import Currency

    with _lock:
        if _registered:
            return
        _registered = True

    # Two amounts, no NA: the stand-in should not fail where the real data
    # would not (an NA refuses astype(int); one divides by itself).
    @extensions.make_array_nonempty.register(pandas_ext.CurrencyDtype)
    def _nonempty_currency(dtype: Any) -> pandas_ext.CurrencyExtensionArray:
        return pandas_ext.CurrencyExtensionArray._from_sequence([Currency(1), Currency(1)])

    @extensions.make_scalar.register(Currency)
    def _currency_scalar(value: Any) -> Currency:
        return Currency(1)


def install() -> None:
    """Registers the dtype with Dask now if its extensions module is loaded,
    else at the moment it is."""
    extensions = sys.modules.get(_EXTENSIONS)
    if extensions is not None and hasattr(extensions, "make_scalar"):
        _register(extensions)
    else:
        after_import(_EXTENSIONS, _register)
