"""pandas for numrt: a Currency dtype over int64 raw counts with an NA mask,
and the Series in and out of the Runtime methods.

Imported on first use of a pandas object by a Runtime method, or by
``import numrt.pandas_ext`` (which registers the dtype name ``"currency"``)::

    >>> import pandas as pd, numrt.pandas_ext
    >>> s = pd.Series(["1.5", "2.25", None], dtype="currency")
    >>> s.sum()
    Currency('3.7500')

A Series given to a Runtime method comes back as a Series with the same
index and name: Currency results in this dtype, NA where an operand was NA
(NaN for float results, NaT for dates, None for text, pandas' nullable Int32
and boolean for Long and Boolean results).  ``datetime64`` of any unit is
read with NaT as the null date; nullable ``Int64``/``Float64``/``boolean``
columns are read through their values and mask.
"""

from __future__ import annotations

import numbers
import sys

import numpy as np
import pandas as pd
from pandas.api.extensions import ExtensionArray, ExtensionDtype, register_extension_dtype, take

from . import _numrt
from . import arrays as _arrays
from ._numrt import Currency
from .arrays import CurrencyArray, _kind_of_array, _Operand

__all__ = ["CurrencyDtype", "CurrencyExtensionArray"]


@register_extension_dtype
class CurrencyDtype(ExtensionDtype):
    """The host's Currency: int64 counts of ten-thousandths, NA allowed."""

    name = "currency"
    type = Currency
    kind = "O"
    na_value = pd.NA
    _is_numeric = True

    @classmethod
    def construct_array_type(cls):
        return CurrencyExtensionArray

    def __repr__(self) -> str:
        return "CurrencyDtype()"


def _raw_and_mask(values):
    """Raw counts and NA mask of a sequence of amounts (as Currency(value) reads them)."""
    if isinstance(values, CurrencyExtensionArray):
        return values._data, values._mask
    if isinstance(values, CurrencyArray):
        raw = values.raw.reshape(-1)
        return raw, np.zeros(raw.shape, bool)
    items = np.asarray(values, dtype=object).reshape(-1)
    mask = np.fromiter((v is None or v is pd.NA or (isinstance(v, float) and v != v) for v in items), bool, len(items))
    raw = np.fromiter(
        (0 if m else (v.raw if isinstance(v, Currency) else Currency(v).raw) for v, m in zip(items, mask)),
        np.int64,
        len(items),
    )
    return raw, mask


class CurrencyExtensionArray(ExtensionArray):
    """Currency amounts for pandas: ``_data`` the int64 raw counts, ``_mask`` True where NA."""

    _HANDLED_TYPES = (np.ndarray, numbers.Number)

    def __init__(self, data, mask=None, copy=False):
        data = np.asarray(data)
        if data.dtype != np.int64:
            raise TypeError(f"raw Currency counts are int64, not {data.dtype}")
        self._data = data.copy() if copy else data
        self._mask = np.zeros(data.shape, bool) if mask is None else np.asarray(mask, bool)

    # Construction.
    @classmethod
    def _from_sequence(cls, scalars, *, dtype=None, copy=False):
        raw, mask = _raw_and_mask(scalars)
        return cls(raw, mask, copy=copy)

    @classmethod
    def _from_sequence_of_strings(cls, strings, *, dtype=None, copy=False):
        return cls._from_sequence(strings, dtype=dtype, copy=copy)

    @classmethod
    def _from_factorized(cls, values, original):
        return cls._from_sequence(values)

    @classmethod
    def from_raw(cls, raw, mask=None) -> "CurrencyExtensionArray":
        """The amounts of int64 raw counts (not copied)."""
        return cls(np.asarray(raw), mask)

    @property
    def raw(self) -> np.ndarray:
        return self._data

    # The container.
    @property
    def dtype(self) -> CurrencyDtype:
        return CurrencyDtype()

    def __len__(self) -> int:
        return len(self._data)

    @property
    def nbytes(self) -> int:
        return self._data.nbytes + self._mask.nbytes

    def __getitem__(self, key):
        if isinstance(key, numbers.Integral):
            return pd.NA if self._mask[key] else Currency.from_raw(int(self._data[key]))
        key = pd.api.indexers.check_array_indexer(self, key)
        return type(self)(self._data[key], self._mask[key])

    def __setitem__(self, key, value) -> None:
        key = pd.api.indexers.check_array_indexer(self, key)
        if pd.api.types.is_scalar(value) or isinstance(value, Currency):
            raw, mask = _raw_and_mask([value])
            self._data[key], self._mask[key] = raw[0], mask[0]
        else:
            raw, mask = _raw_and_mask(value)
            self._data[key], self._mask[key] = raw, mask

    def isna(self) -> np.ndarray:
        return self._mask.copy()

    def copy(self) -> "CurrencyExtensionArray":
        return type(self)(self._data.copy(), self._mask.copy())

    def take(self, indices, *, allow_fill=False, fill_value=None):
        data = take(self._data, indices, allow_fill=allow_fill, fill_value=0)
        mask = take(self._mask, indices, allow_fill=allow_fill, fill_value=True)
        if allow_fill and fill_value is not None and fill_value is not pd.NA:
            filled = np.asarray(indices) == -1
            data[filled], mask[filled] = _raw_and_mask([fill_value])[0][0], False
        return type(self)(data, mask)

    @classmethod
    def _concat_same_type(cls, to_concat):
        return cls(np.concatenate([a._data for a in to_concat]), np.concatenate([a._mask for a in to_concat]))

    def _values_for_factorize(self):
        values = self.astype(object)
        return values, None

    def _values_for_argsort(self):
        return self._data

    def __array__(self, dtype=None):
        values = np.empty(len(self), dtype=object)
        values[:] = [pd.NA if m else Currency.from_raw(int(r)) for r, m in zip(self._data, self._mask)]
        return values if dtype is None else values.astype(dtype)

    def astype(self, dtype, copy=True):
        if isinstance(dtype, CurrencyDtype) or dtype == "currency":
            return self.copy() if copy else self
        if dtype is str or (not isinstance(dtype, ExtensionDtype) and np.dtype(dtype).kind == "U"):
            texts = _numrt._currency_texts(self._data)
            texts[self._mask] = str(pd.NA)
            return texts.astype(str)
        if not isinstance(dtype, ExtensionDtype) and np.dtype(dtype) == np.int64:
            if self._mask.any():
                raise ValueError("cannot convert NA to the raw int64 counts")
            return self._data.copy()
        if not isinstance(dtype, ExtensionDtype) and np.dtype(dtype).kind == "f":
            floats = CurrencyArray.from_raw(self._data).to_float()
            floats[self._mask] = np.nan
            return floats.astype(dtype)
        return np.asarray(self, dtype=object).astype(dtype) if not isinstance(dtype, ExtensionDtype) else (
            pd.array(np.asarray(self, dtype=object), dtype=dtype)
        )

    def _formatter(self, boxed=False):
        return lambda v: str(v)

    def _reduce(self, name, *, skipna=True, **kwargs):
        if self._mask.any() and not skipna:
            return pd.NA
        raw = self._data[~self._mask]
        if name == "sum":
            min_count = kwargs.get("min_count", 0)
            if len(raw) < min_count:
                return pd.NA
            return Currency.from_raw(_numrt._currency_sum(raw))
        if name in ("min", "max"):
            if len(raw) == 0:
                return pd.NA
            return Currency.from_raw(int(raw.min() if name == "min" else raw.max()))
        raise TypeError(f"a Currency column has no {name}; sum, min and max are exact")

    def __reduce__(self):
        return (type(self), (self._data, self._mask))

    # Operators: the default runtime's slots, NA where an operand is NA.
    def _operate(self, method, other, reflected=False):
        if isinstance(other, (pd.Series, pd.Index, pd.DataFrame)):
            return NotImplemented
        from . import default_runtime

        rt = default_runtime()
        return getattr(rt, method)(other, self) if reflected else getattr(rt, method)(self, other)

    def __add__(self, other):
        return self._operate("add", other)

    def __radd__(self, other):
        return self._operate("add", other, True)

    def __sub__(self, other):
        return self._operate("subtract", other)

    def __rsub__(self, other):
        return self._operate("subtract", other, True)

    def __mul__(self, other):
        return self._operate("multiply", other)

    def __rmul__(self, other):
        return self._operate("multiply", other, True)

    def __truediv__(self, other):
        return self._operate("divide", other)

    def __rtruediv__(self, other):
        return self._operate("divide", other, True)

    def __eq__(self, other):  # type: ignore[override]
        return self._operate("equal", other)

    def __ne__(self, other):  # type: ignore[override]
        return self._operate("not_equal", other)

    def __lt__(self, other):
        return self._operate("less_than", other)

    def __le__(self, other):
        return self._operate("less_or_equal", other)

    def __gt__(self, other):
        return self._operate("greater_than", other)

    def __ge__(self, other):
        return self._operate("greater_or_equal", other)

    def __neg__(self):
        from . import default_runtime

        return default_runtime().negate(self)

    def __abs__(self):
        from . import default_runtime

        return default_runtime().abs(self)


# --- Series in and out of the Runtime methods ---------------------------------


def operand(value, name: str) -> _Operand:
    """A pandas object as the engine's operand."""
    series = value if isinstance(value, pd.Series) else None
    array = value.array if isinstance(value, (pd.Series, pd.Index)) else value
    if isinstance(array, CurrencyExtensionArray):
        return _Operand(array._data, "currency", series, array._mask if array._mask.any() else None)
    if isinstance(array, pd.core.arrays.masked.BaseMaskedArray):
        data, kind = _kind_of_array(array._data, name)
        return _Operand(data, kind, series, array._mask if array._mask.any() else None)
    if isinstance(array, pd.core.arrays.DatetimeArray) and array.tz is not None:
        raise TypeError("the host's dates carry no zone; convert with tz_convert(None) first")
    values = np.asarray(array)
    data, kind = _kind_of_array(values, name)
    return _Operand(data, kind, series)


def _missing(missing, shape):
    mask = np.zeros(shape, bool)
    for m in missing:
        mask |= np.broadcast_to(m, shape)
    return mask


def result(value, kind: str, series, missing):
    """The engine's result with NA where an operand was NA, as a Series when one came in."""
    if isinstance(value, CurrencyArray):
        mask = _missing(missing, value.shape)
        out = CurrencyExtensionArray(value.raw.reshape(-1), mask.reshape(-1)) if value.ndim == 1 else value
    else:
        out = np.asarray(value)
        if missing:
            mask = _missing(missing, out.shape)
            if out.dtype.kind in "fM":
                out[mask] = np.datetime64("NaT") if out.dtype.kind == "M" else np.nan
            elif out.dtype == object:
                out[mask] = None
            elif out.dtype.kind == "i":
                out = pd.arrays.IntegerArray(out, mask)
            elif out.dtype.kind == "b":
                out = pd.arrays.BooleanArray(out, mask)
    if series is not None and np.ndim(out) == 1 and len(out) == len(series):
        return pd.Series(out, index=series.index, name=series.name)
    return out


def like(mask, series):
    """The error numbers of a masked call beside the result Series."""
    return pd.Series(mask, index=series.index, name=series.name)


# The array layer reads pandas' containers and this module's array through
# this one.
_arrays.register_layer(("pandas", __name__), sys.modules[__name__])

# Dask's dataframes learn the dtype when they are imported (numrt does not
# import them).
from . import _dask_dtype  # noqa: E402

_dask_dtype.install()
