"""pandas for numrt: a Currency dtype over int64 raw counts with an NA mask,
and the Series and DataFrames in and out of the Runtime methods.

``import numrt`` registers the dtype name ``"currency"`` whenever pandas is
importable (at once when pandas is loaded, else the moment it is)::

    >>> import pandas as pd, numrt
    >>> s = pd.Series(["1.5", "2.25", None], dtype="currency")
    >>> s.sum()
    Currency('3.7500')

A Series given to a Runtime method comes back as a Series with the same
index and name; two Series meet on their index (the union, as pandas' own
operators align them), and a DataFrame gives a DataFrame, column by column.
A missing element (NA in a masked dtype, None, NaN or NA in an object
column, NaN in a float Series) is not given to the slot: it is NA in the
result.  A masked operand (Float64, Int64, boolean, string, currency) gives
a masked result: Float64 for a Double, Int32 for a Long, boolean, currency;
otherwise NaN for float results, NaT for dates, None for text and Int32 and
boolean where an NA must be held.  ``datetime64`` of any unit is read with
NaT as the null date, as for arrays.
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


def _default_runtime():
    from . import default_runtime

    return default_runtime()


def _raw_and_mask(values):
    """Raw counts and NA mask of a sequence of amounts: each as Currency(value)
    reads it, a float (and a float array) the library's way, as
    Runtime.convert(x, Currency) converts it; None, NaN and NA are NA."""
    if isinstance(values, CurrencyExtensionArray):
        return values._data, values._mask
    if isinstance(values, CurrencyArray):
        raw = values.raw.reshape(-1)
        return raw, np.zeros(raw.shape, bool)
    if isinstance(values, pd.core.arrays.masked.BaseMaskedArray):
        mask = np.asarray(values._mask, bool).reshape(-1)
        data = np.asarray(values._data).reshape(-1)
        raw, _ = _raw_and_mask(np.where(mask, 0, data).astype(data.dtype))
        return raw, mask.copy()
    array = values if isinstance(values, np.ndarray) else None
    if array is not None and array.dtype.kind == "f":
        flat = array.reshape(-1)
        mask = np.isnan(flat)
        raw = _default_runtime().convert(np.where(mask, 0.0, flat), Currency).raw
        return raw, mask
    if array is not None and array.dtype.kind in "iu":
        flat = array.reshape(-1)
        limit = _INT64_MAX // 10_000
        if flat.size and (flat.max() > limit or (array.dtype.kind == "i" and flat.min() < -limit - 1)):
            from . import NumrtOverflowError

            raise NumrtOverflowError(6)
        return flat.astype(np.int64) * 10_000, np.zeros(flat.shape, bool)
    items = np.asarray(values, dtype=object).reshape(-1)
    mask = np.fromiter((v is None or v is pd.NA or (isinstance(v, float) and v != v) for v in items), bool, len(items))
    raw = np.fromiter((0 if m else _raw_of(v) for v, m in zip(items, mask)), np.int64, len(items))
    return raw, mask


_INT64_MAX = 2**63 - 1


def _raw_of(value) -> int:
    if isinstance(value, Currency):
        return value.raw
    if isinstance(value, (float, np.floating)):
        return _default_runtime().convert(float(value), Currency).raw
    if isinstance(value, np.integer):
        value = int(value)
    return Currency(value).raw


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
        """str: the amounts' texts; float: the library's conversion; an integer
        type: the whole units, truncated toward zero as int(Decimal) does (the
        raw counts are ``.raw``); Float64, Int64, ...: the same, NA kept."""
        if isinstance(dtype, CurrencyDtype) or (isinstance(dtype, str) and dtype == "currency"):
            return self.copy() if copy else self
        if isinstance(dtype, ExtensionDtype):
            kind = getattr(dtype, "kind", "O")
            if kind in "iu" and isinstance(dtype, pd.core.arrays.masked.BaseMaskedDtype):
                return pd.arrays.IntegerArray(self._whole_units(dtype.numpy_dtype), self._mask.copy())
            if kind == "f" and isinstance(dtype, pd.core.arrays.masked.BaseMaskedDtype):
                return pd.arrays.FloatingArray(self._floats().astype(dtype.numpy_dtype), self._mask.copy())
            return pd.array(np.asarray(self, dtype=object), dtype=dtype)
        target = np.dtype(dtype)
        if target.kind == "U" or dtype is str:
            texts = _numrt._currency_texts(self._data)
            texts[self._mask] = str(pd.NA)
            return texts.astype(str)
        if target.kind in "iu":
            if self._mask.any():
                raise ValueError("cannot convert NA to integer (astype('Int64') keeps it)")
            return self._whole_units(target)
        if target.kind == "f":
            return self._floats().astype(target)
        return np.asarray(self, dtype=object).astype(target)

    def _floats(self) -> np.ndarray:
        floats = CurrencyArray.from_raw(np.where(self._mask, 0, self._data)).to_float()
        floats[self._mask] = np.nan
        return floats

    def _whole_units(self, target: np.dtype) -> np.ndarray:
        return CurrencyArray.from_raw(np.where(self._mask, 0, self._data)).astype(target)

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
        raise TypeError(
            f"a Currency column has no {name}: sum, min and max are exact; "
            f"astype(float) or astype('Float64') gives the library's Doubles for the others"
        )

    def cumsum(self, axis=0, dtype=None, out=None, skipna=True):
        """The running totals, exact (NumrtOverflowError where one leaves the range); NA stays NA."""
        raw = np.where(self._mask, 0, self._data)
        if np.abs(raw.astype(np.float64)).sum() < 2.0**62:
            totals = np.cumsum(raw)  # no total can leave the range
        else:
            from . import NumrtOverflowError

            totals = np.empty(len(raw), np.int64)
            total = 0
            for i, r in enumerate(raw.tolist()):
                total += r
                if not -_INT64_MAX - 1 <= total <= _INT64_MAX:
                    raise NumrtOverflowError(6, [6], i)
                totals[i] = total
        return type(self)(totals, self._mask.copy())

    def round(self, decimals: int = 0, *args, **kwargs) -> "CurrencyExtensionArray":
        """The library's Currency rounding (a tie to even when positive, away from zero when negative)."""
        return _default_runtime().round(self, decimals)

    def value_counts(self, dropna: bool = True) -> pd.Series:
        counts = pd.Series(self._data[~self._mask]).value_counts(sort=False)
        index = pd.Index(type(self)(counts.index.to_numpy(np.int64)))
        result = pd.Series(counts.to_numpy(), index=index, name="count")
        if not dropna and self._mask.any():
            na = pd.Series([int(self._mask.sum())], index=pd.Index(type(self)(np.zeros(1, np.int64), [True])))
            result = pd.concat([result, na])
        return result.astype("int64")

    def __reduce__(self):
        return (type(self), (self._data, self._mask))

    # Operators: the default runtime's slots, NA where an operand is NA.
    def _operate(self, method, other, reflected=False):
        if isinstance(other, (pd.Series, pd.Index, pd.DataFrame)):
            return NotImplemented
        rt = _default_runtime()
        return getattr(rt, method)(other, self) if reflected else getattr(rt, method)(self, other)

    def __neg__(self):
        return _default_runtime().negate(self)

    def __pos__(self):
        return self.copy()

    def __abs__(self):
        return _default_runtime().abs(self)


def _operator(method, reflected=False):
    def apply(self, other):
        return self._operate(method, other, reflected)

    return apply


for _dunder, _method in (("add", "add"), ("sub", "subtract"), ("mul", "multiply"), ("truediv", "divide"),
                         ("floordiv", "int_divide"), ("mod", "modulo"), ("pow", "power")):
    setattr(CurrencyExtensionArray, f"__{_dunder}__", _operator(_method))
    setattr(CurrencyExtensionArray, f"__r{_dunder}__", _operator(_method, True))
for _dunder, _method in (("eq", "equal"), ("ne", "not_equal"), ("lt", "less_than"), ("le", "less_or_equal"),
                         ("gt", "greater_than"), ("ge", "greater_or_equal")):
    setattr(CurrencyExtensionArray, f"__{_dunder}__", _operator(_method))


# --- Series in and out of the Runtime methods ---------------------------------


def operand(value, name: str) -> _Operand:
    """A pandas object as the engine's operand, with its missing elements."""
    series = value if isinstance(value, pd.Series) else None
    array = value.array if isinstance(value, (pd.Series, pd.Index)) else value
    if isinstance(array, CurrencyExtensionArray):
        return _Operand(array._data, "currency", series, array._mask, nullable=True)
    if isinstance(array, pd.core.arrays.masked.BaseMaskedArray):
        data, kind = _kind_of_array(array._data, name)
        return _Operand(data, kind, series, array._mask, nullable=True)
    if isinstance(array, pd.core.arrays.DatetimeArray) and array.tz is not None:
        raise TypeError("the host's dates carry no zone; convert with tz_convert(None) first")
    if isinstance(array, pd.core.arrays.string_.BaseStringArray):
        values = np.asarray(array, dtype=object)
        data, kind = _kind_of_array(values, name)
        return _Operand(data, kind, series, np.asarray(pd.isna(values), bool), nullable=True)
    values = np.asarray(array)
    data, kind = _kind_of_array(values, name)
    missing = None
    if series is not None and values.ndim == 1:
        # pandas' rule for a Series: NaN in a float column, None, NaN and NA
        # in an object column are missing (None in a column of dates stays
        # the null date).  A plain ndarray keeps the library's meaning.
        if values.dtype.kind == "f":
            missing = np.isnan(values)
        elif values.dtype == object and kind != "objectdate":
            missing = np.asarray(pd.isna(values), bool)
    return _Operand(data, kind, series, missing)


def takes_whole(value) -> bool:
    return isinstance(value, pd.DataFrame)


def dispatch_whole(name: str, args: tuple, kwargs: dict):
    """A Runtime method with a DataFrame among its operands: the method on each
    column (two DataFrames: on the same columns, each pair of columns aligned
    on the index), a DataFrame of the results ((results, errors) for "mask")."""
    from . import NumrtError

    operands = (*args[1:], *kwargs.values())
    frames = [v for v in operands if isinstance(v, pd.DataFrame)]
    if any(isinstance(v, pd.Series) for v in operands):
        raise TypeError(
            "a DataFrame and a Series: give a column (df[name]) or a DataFrame of the same columns"
        )
    if kwargs.get("out") is not None:
        raise TypeError("out= takes arrays, not DataFrames")
    columns = frames[0].columns
    if any(not f.columns.equals(columns) for f in frames[1:]):
        raise ValueError("two DataFrames meet column by column: give them the same columns (select them first)")
    method = getattr(args[0], name)
    results, masks = [], []

    def column(value, i):
        return value.iloc[:, i] if isinstance(value, pd.DataFrame) else value

    for i, label in enumerate(columns):
        try:
            value = method(*(column(v, i) for v in args[1:]), **{k: column(v, i) for k, v in kwargs.items()})
        except NumrtError as e:
            e.add_note(f"in column {label!r}")
            raise
        if kwargs.get("errors") == "mask":
            value, mask = value
            masks.append(mask)
        results.append(value)

    def frame(parts):
        made = pd.concat(parts, axis=1) if parts else pd.DataFrame(index=frames[0].index)
        made.columns = columns
        return made

    return (frame(results), frame(masks)) if masks else frame(results)


def align(a, b):
    """Two Series on the union of their indexes (as pandas' own operators
    align them), missing where a Series has no element; None when they
    already share one index (or are not both Series)."""
    if not (isinstance(a, pd.Series) and isinstance(b, pd.Series)) or a.index.equals(b.index):
        return None
    index, left, right = a.index.join(b.index, how="outer", return_indexers=True)
    return _reindexed(a, index, left), _reindexed(b, index, right)


_NULLABLE = {"i": "Int", "u": "UInt"}


def _reindexed(series, index, indexer):
    values = series.array
    if indexer is None:
        return pd.Series(values, index=index, name=series.name)
    if isinstance(values, pd.arrays.PandasArray) and values.dtype.kind in "iub":
        # A column without NA of its own holds one in its masked form, in
        # the same layout (an int32 column stays a column of Longs).
        numpy = values.to_numpy()
        dtype = "boolean" if numpy.dtype.kind == "b" else f"{_NULLABLE[numpy.dtype.kind]}{numpy.dtype.itemsize * 8}"
        values = pd.array(numpy, dtype=dtype)
    return pd.Series(values.take(indexer, allow_fill=True), index=index, name=series.name)


def _missing(missing, shape):
    mask = np.zeros(shape, bool)
    for m in missing:
        mask |= np.broadcast_to(m, shape)
    return mask


def result(value, kind: str, series, missing, nullable=False):
    """The engine's result with NA where an operand was NA, as a Series when
    one came in; a masked array when a masked operand came in."""
    if isinstance(value, CurrencyArray):
        mask = _missing(missing, value.shape)
        out = CurrencyExtensionArray(value.raw.reshape(-1), mask.reshape(-1)) if value.ndim == 1 else value
    else:
        out = np.asarray(value)
        mask = _missing(missing, out.shape)
        if out.ndim == 1 and (nullable or mask.any()):
            if out.dtype.kind == "f":
                if nullable:
                    # A coerced element (NaN) is missing too.
                    out = pd.arrays.FloatingArray(out, mask | np.isnan(out))
                else:
                    out[mask] = np.nan
            elif out.dtype.kind == "M":
                out[mask] = np.datetime64("NaT")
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


def _currency_json_handler(fallback):
    """to_json's handler of objects it cannot write itself: an amount as its
    decimal text, anything else as the fallback (pandas' own: the object's
    public attributes)."""

    def handle(value):
        if isinstance(value, Currency):
            return str(value)
        if fallback is not None:
            return fallback(value)
        return {k: getattr(value, k) for k in dir(value) if not k.startswith("_") and not callable(getattr(value, k))}

    return handle


def _install_to_json():
    # pandas 1.5 writes an extension column through its elements, each an
    # object it does not know: the amounts would come out as their attributes.
    import pandas.io.json as json_module

    write = json_module.to_json
    if getattr(write, "_numrt", False):
        return

    def to_json(*args, **kwargs):
        obj = kwargs.get("obj")
        if obj is None:
            dtypes = []
        else:
            dtypes = list(obj.dtypes) if isinstance(obj, pd.DataFrame) else [getattr(obj, "dtype", None)]
        if any(isinstance(d, CurrencyDtype) for d in dtypes):
            kwargs["default_handler"] = _currency_json_handler(kwargs.get("default_handler"))
        return write(*args, **kwargs)

    to_json._numrt = True  # type: ignore[attr-defined]
    json_module.to_json = to_json


_install_to_json()


# The array layer reads pandas' containers and this module's array through
# this one.
_arrays.register_layer(("pandas", __name__), sys.modules[__name__])

# Dask's dataframes learn the dtype when they are imported (numrt does not
# import them).
from . import _dask_dtype  # noqa: E402

_dask_dtype.install()
