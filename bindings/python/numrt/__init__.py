"""numrt: the library's exact numbers in Python.

Every operation is one call of the library's function table, through the
instance that ``_libConstructor`` creates for the reference host, exactly as
a language runtime calls it::

    >>> import numrt
    >>> rt = numrt.Runtime()
    >>> rt.eval('3 + 0.5')
    3.5
    >>> rt.render_currency(numrt.Currency("-1234.5"))
    '($1,234.50)'

Values keep their types: ``int`` is a ``Long`` (32 bits), ``float`` a
``Double``, :class:`Single` and :class:`Currency` the other two, ``bool`` the
host's -1/0 and ``datetime`` a date.  Runtime errors raise a subclass of
:class:`NumrtError` that is also the matching built-in exception.

Operators follow the host: ``Currency + float`` adds as the host adds.
Comparisons and hashes follow Python: ``==``, ``<``, ... between
:class:`Single`, :class:`Currency`, ``int``, ``float``, ``Decimal`` and
``Fraction`` compare exact values, and equal values hash alike (the host's
comparisons are :meth:`Runtime.equal`, :meth:`Runtime.less_than`, ...).
"""

import decimal as _decimal_module
import fractions as _fractions
import operator as _operator
import threading as _threading
from typing import Any, Dict, Iterable, List, Optional, Tuple, Type, Union

# The project's version, compiled into the extension from CMakeLists.txt.
from ._numrt import __version__ as __version__  # noqa: F401 (re-exported)

__all__ = [
    "Runtime",
    "Single",
    "Currency",
    "NumrtError",
    "InvalidArgumentError",
    "NumrtOverflowError",
    "DivisionByZeroError",
    "TypeMismatchError",
    "ExpressionError",
    "ERROR_CLASSES",
    "ERROR_DESCRIPTIONS",
    "describe_error",
    "default_runtime",
    "local_runtime",
    "configure_local_runtimes",
    # Arrays (numrt.arrays)
    "CurrencyArray",
]


class NumrtError(Exception):
    """A runtime error the library raised.

    ``number`` is the first error number a call raised (the one this
    exception stands for), ``errors`` every number the call raised, in order
    (a long text can raise 6 more than once), and ``index`` the flat index of
    the array element whose call raised them (None for a scalar call).
    """

    number: int = 0
    description: str  # the wording of the number, from the library's one table

    def __init__(self, number: int, errors: "Optional[Iterable[int]]" = None, index: "Optional[int]" = None) -> None:
        self.number = number
        self.errors = list(errors) if errors is not None else [number]
        self.index = index
        where = "" if index is None else f" at element {index}"
        shown = ", ".join(map(str, self.errors[:8])) + (", ..." if len(self.errors) > 8 else "")
        more = "" if len(self.errors) == 1 else f" ({len(self.errors)} errors raised: {shown})"
        super().__init__(f"error {number}: {self.description}{where}{more}")

    def __reduce__(self) -> "Tuple[Any, ...]":
        return (type(self), (self.number, self.errors, self.index))


class InvalidArgumentError(NumrtError, ValueError):
    """Error 5: an invalid argument, or a mathematical result that is infinite or NaN."""


class NumrtOverflowError(NumrtError, OverflowError):
    """Error 6: overflow, a date out of range, or a non-finite number to render."""


class DivisionByZeroError(NumrtError, ZeroDivisionError):
    """Error 11: division by zero."""


class TypeMismatchError(NumrtError, ValueError):
    """Error 13: a text that is not a number."""


ERROR_CLASSES: "Dict[int, Type[NumrtError]]" = {
    5: InvalidArgumentError,
    6: NumrtOverflowError,
    11: DivisionByZeroError,
    13: TypeMismatchError,
}


class ExpressionError(SyntaxError):
    """A fault in an expression given to Runtime.eval (not a runtime error)."""

    def __init__(self, message: str, expression: str, column: int) -> None:
        super().__init__(message, ("<numrt>", 1, column, expression))
        self.column = column


def _runtime_error(errors: "List[int]", index: int) -> NumrtError:
    # Built by the extension for the first error number of a call.
    first = errors[0]
    cls = ERROR_CLASSES.get(first, NumrtError)
    return cls(first, errors, None if index < 0 else index)


def _decimal(text: str) -> _decimal_module.Decimal:
    # From the exact text: no context rounding.
    return _decimal_module.Decimal(text)


_CURRENCY_MAX = 2**63 - 1


def _currency_raw(value: object) -> int:
    """The raw count of a Currency given as a Decimal, exactly (int and str are read by the extension)."""
    if not isinstance(value, _decimal_module.Decimal):
        raise TypeError(
            f"numrt.Currency takes a str, a decimal.Decimal or an int (whole units), not {type(value).__name__}"
        )
    if not value.is_finite():
        raise ValueError(f"a Currency is finite, not {value}")
    sign, digits, exponent = value.as_tuple()
    assert isinstance(exponent, int)  # a finite Decimal's
    magnitude = int("".join(map(str, digits)) or "0")
    shift = exponent + 4
    if shift >= 0:
        magnitude *= 10**shift
    else:
        magnitude, rest = divmod(magnitude, 10**-shift)
        if rest:
            raise ValueError(f"a Currency has at most four decimals, not {value}")
    raw = -magnitude if sign else magnitude
    if not -_CURRENCY_MAX - 1 <= raw <= _CURRENCY_MAX:
        raise NumrtOverflowError(6)
    return raw


# The comparison operators by their CPython codes (Py_LT ... Py_GE).
_COMPARISONS = (_operator.lt, _operator.le, _operator.eq, _operator.ne, _operator.gt, _operator.ge)


def _compare_exact(value: "Union[Single, Currency]", other: object, op: int) -> object:
    """value (a Single or Currency) against a Decimal, a Fraction or a numpy scalar, exactly.

    int, float, Single and Currency are compared by the extension itself.
    """
    theirs: Any = other
    if getattr(theirs, "ndim", None) == 0 and getattr(getattr(theirs, "dtype", None), "kind", "") in "fiub":
        theirs = theirs.item()
    elif not isinstance(theirs, (_decimal_module.Decimal, _fractions.Fraction)):
        return NotImplemented
    ours: Any = float(value) if isinstance(value, Single) else value.to_decimal()
    return _COMPARISONS[op](ours, theirs)


def _currency_from_raw(raw: int) -> "Currency":
    return Currency.from_raw(raw)


def _single_from_bits(bits: int) -> "Single":
    return Single.from_bits(bits)


from . import _numrt  # noqa: E402
from ._numrt import ERROR_DESCRIPTIONS, Currency, Runtime, Single, describe_error  # noqa: E402

NumrtError.description = describe_error(0)
for _number, _error_class in ERROR_CLASSES.items():
    _error_class.description = ERROR_DESCRIPTIONS[_number]


def default_runtime() -> Runtime:
    """The runtime that the operators of Single and Currency and Currency(text) use on
    the calling thread: each thread has its own (a fresh Runtime, made at its first use),
    so the operators of two threads never wait for each other."""
    runtime: Runtime = _numrt._default_runtime()
    return runtime


# Each thread's own runtime, made from the process's settings: a pickled
# template (None: a fresh Runtime) and the first seed (None: unseeded).
_local = _threading.local()
_local_lock = _threading.Lock()
_local_settings: "Tuple[int, Optional[bytes], Optional[int]]" = (0, None, None)
_local_count = 0  # runtimes made since the settings were given


def configure_local_runtimes(template: "Optional[Runtime]" = None, seed: "Optional[int]" = None) -> None:
    """Sets what local_runtime() makes in this process from now on.

    Each thread's runtime becomes a copy of ``template`` (its locale settings
    and generator state; None: a fresh Runtime).  With ``seed``, the k-th
    runtime made after this call (k = 0, 1, ...) is seeded with seed + k, so a
    process with one thread (a Dask worker with threads_per_worker=1) gets
    exactly ``seed``.  Threads remake their runtime at their next call.
    """
    import pickle

    global _local_settings, _local_count
    state = None if template is None else pickle.dumps(template)
    with _local_lock:
        _local_settings = (_local_settings[0] + 1, state, seed)
        _local_count = 0


def local_runtime() -> "Runtime":
    """This thread's own runtime, made at its first call (see configure_local_runtimes)."""
    import pickle

    global _local_count
    made = getattr(_local, "made", None)
    generation = _local_settings[0]
    if made is None or made[0] != generation or made[1].closed:
        with _local_lock:
            generation, state, seed = _local_settings
            k = _local_count
            _local_count += 1
        rt: Runtime = Runtime() if state is None else pickle.loads(state)
        if seed is not None:
            rt.seed_random(((seed + k + 2**31) % 2**32) - 2**31)
        made = (generation, rt)
        _local.made = made
    runtime: Runtime = made[1]
    return runtime


def __dir__() -> "List[str]":
    return sorted(__all__ + ["__version__"])


# --- Arrays: the array forms of the methods and CurrencyArray (numrt.arrays) ---
# The layers stack: numrt.arrays at the bottom, the financial functions'
# array forms and the pandas layer on top of it, each registering itself
# there; the pandas layer (and pandas) is imported when a pandas value first
# reaches a method.
from . import _finance_arrays  # noqa: E402,F401
from . import arrays as _arrays  # noqa: E402
from .arrays import CurrencyArray  # noqa: E402


def _import_array_layer(module: str) -> bool:
    if module.split(".")[0] == "pandas":
        from . import pandas_ext  # noqa: F401

        return True
    return False


_arrays._import_layer = _import_array_layer


def _import_pandas_layer(pandas: Any) -> None:
    """Registers the currency dtype with pandas, which has just been imported;
    pandas itself must still import if that fails."""
    try:
        from . import pandas_ext  # noqa: F401
    except Exception as e:  # noqa: B902 - pandas itself must still import
        import warnings

        warnings.warn(f"numrt: the currency dtype is not registered with pandas: {e!r}", stacklevel=2)


def _register_with_pandas() -> None:
    import sys

    if "pandas" in sys.modules:
        from . import pandas_ext  # noqa: F401
    else:
        from ._after_import import after_import

        after_import("pandas", _import_pandas_layer)


_register_with_pandas()
