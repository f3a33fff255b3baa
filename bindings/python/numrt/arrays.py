"""The array forms of the Runtime methods, and numrt.CurrencyArray.

A Runtime method given an ndarray, a list or tuple, a pandas Series or a
CurrencyArray comes here (numrt._numrt sends it): the operands become arrays
of the layouts the engine's loops read (see docs/python-arrays.md for the
table of dtypes), the engine runs the method's slot over them as NumPy ufunc
loops on the runtime's own instance, and the result comes back in the
input's shape (a Series with its index and name, Currency results as a
CurrencyArray).

Every array method takes two keywords more than its scalar form:

- ``errors``: ``"raise"`` (the first failing element raises its errors, with
  its flat index as ``index``), ``"coerce"`` (a failing element becomes NaN,
  NaT or None; types without a missing value keep the library's placeholder,
  0) or ``"mask"`` (the result as the library gives it and an int32 array of
  the first error number of each element, 0 where none: a pair).
- ``out``: an array to write the result into (NumPy's casting rules).
"""

from __future__ import annotations

import datetime as _datetime
import decimal as _decimal
from typing import Any, Callable, Iterable, Iterator, Sequence, SupportsIndex, overload

import numpy as np
import numpy.typing as npt

from . import _numrt
from ._numrt import Currency, Single

_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1
_INT64_MAX = 2**63 - 1

# The parameters of each array method after its operands, with their defaults
# (the scalar method's own).
_RESULT = {"result": None}
_RENDER = {"digits": -1, "leading_zero": None, "parentheses": None, "grouping": None}
_UNARY: dict[str, tuple[str, dict[str, Any]]] = {
    "convert": ("x", {"to": None}),
    "round": ("x", {"digits": 0, "result": None}),
    **{name: ("x", _RESULT) for name in ("sin", "cos", "tan", "atan", "log", "exp", "sqrt")},
    **{name: ("x", _RESULT) for name in ("abs", "negate", "floor", "truncate", "sign")},
    "to_text": ("x", {"padded": False}),
    "render_number": ("x", _RENDER),
    "render_currency": ("x", _RENDER),
    "render_percent": ("x", _RENDER),
    "parse": ("text", _RESULT),
    "text_is_number": ("text", {}),
    "to_bool": ("x", {}),
    "from_bool": ("b", _RESULT),
    "date_to_number": ("date", _RESULT),
    "number_to_date": ("x", {}),
}
_BINARY: dict[str, dict[str, Any]] = {
    **{name: _RESULT for name in ("add", "subtract", "multiply", "divide", "int_divide", "modulo", "power")},
    **{name: {} for name in ("equal", "not_equal", "less_than", "less_or_equal", "greater_than", "greater_or_equal")},
    "add_to_date": {},
    "subtract_from_date": {},
}
# The operands' names of the binary methods that do not call them a and b.
_BINARY_OPERANDS = {"subtract_from_date": ("date", "x")}
# The methods whose str or datetime operands are what they take.
_TEXT_IN = {"parse", "text_is_number"}
_DATE_IN = {"date_to_number", "add_to_date", "subtract_from_date"}

# Ticks per second of the datetime64 units finer than a second, and seconds
# per tick of the coarser ones (passed negated).
_FINE_UNITS = {"s": 1, "ms": 10**3, "us": 10**6, "ns": 10**9, "ps": 10**12, "fs": 10**15, "as": 10**18}
_COARSE_UNITS = {"m": 60, "h": 3600, "D": 86400, "W": 604800}


def _bind(name: str, operands: Sequence[str], params: dict, args: tuple, kwargs: dict):
    """The method's arguments by name, as Python would bind its signature."""
    names = list(operands) + list(params)
    if len(args) > len(names):
        raise TypeError(f"{name}() takes at most {len(names)} arguments ({len(args)} given)")
    values = dict(params)
    values.update(zip(names, args))
    for key, value in kwargs.items():
        if key not in names:
            raise TypeError(f"{name}() got an unexpected keyword argument {key!r}")
        if key in names[: len(args)]:
            raise TypeError(f"{name}() got multiple values for argument {key!r}")
        values[key] = value
    missing = [n for n in operands if n not in values]
    if missing:
        raise TypeError(f"{name}() missing required argument {missing[0]!r}")
    return values


class _Operand:
    """One operand as the engine takes it: an array, its kind, and what the
    result takes over from it (a Series' index and name, a missing mask, and
    the layer that read it, which makes the result into its container)."""

    __slots__ = ("array", "kind", "series", "missing", "nullable", "layer")

    def __init__(self, array, kind, series=None, missing=None, nullable=False):
        self.array = array
        self.kind = kind
        self.series = series
        self.missing = missing  # True where the element is missing (NA), or None
        self.nullable = nullable  # a container with its own NA: the result is one too
        self.layer = None


# --- The layers above this one -------------------------------------------------
# A layer on top of this one (numrt.pandas_ext: pandas' Series, Index and
# arrays, and its own currency array) reads its containers into operands
# (operand(value, name)) and makes the engine's result into them again
# (result(value, kind, series, missing), like(mask, series)).  It registers
# itself here when imported, under the module prefixes of the types it reads;
# the package (numrt/__init__.py) imports the layer for a module when a value
# of it first arrives (_import_layer), so this layer names none above it.
_LAYERS: dict[str, Any] = {}
_import_layer: Callable[[str], bool] = lambda module: False
# The array forms of other layers by method name (numrt._finance_arrays: the
# financial functions), each called as form(name, args, kwargs, errors, out).
_FORMS: dict[str, Callable[..., Any]] = {}


def register_layer(prefixes: Sequence[str], layer) -> None:
    for prefix in prefixes:
        _LAYERS[prefix] = layer


def register_forms(names: Iterable[str], form: Callable[..., Any]) -> None:
    for name in names:
        _FORMS[name] = form


def _layer_of(value):
    """The layer above that reads value's type, or None."""
    module = type(value).__module__
    for attempt in range(2):
        for prefix, layer in _LAYERS.items():
            if module.startswith(prefix):
                return layer
        if attempt == 0 and not _import_layer(module):
            return None
    return None


def _date_kind(array: np.ndarray):
    unit, count = np.datetime_data(array.dtype)
    if unit in _FINE_UNITS and _FINE_UNITS[unit] % count == 0:
        return array.view(np.int64), f"date:{_FINE_UNITS[unit] // count}"
    if unit in _COARSE_UNITS:
        return array.view(np.int64), f"date:{-_COARSE_UNITS[unit] * count}"
    # Months and years (and odd multiples): one unit of seconds first.
    return array.astype("datetime64[s]").view(np.int64), "date:1"


def _kind_of_array(array: np.ndarray, name: str):
    """The layout an array's elements are read in."""
    dtype = array.dtype
    kind = dtype.kind
    if kind == "b":
        return array, "bool"
    if kind in "iu":
        if dtype.itemsize < 4 or (kind == "i" and dtype.itemsize == 4):
            return array, "long"
        if kind == "u" and dtype.itemsize == 8:
            # A view keeps every count below 2**63; a larger one is beyond a
            # Long as 2**63 - 1 is, and fails its own element as that does
            # (error 6, under the call's policy).
            if array.size and array.max() > _INT64_MAX:
                array = np.minimum(array, np.uint64(_INT64_MAX))
            return array.view(np.int64), "long64"
        return array, "long64"
    if kind == "f":
        if dtype.itemsize <= 4:
            return array, "single"
        if dtype.itemsize == 8:
            return array, "double"
        raise TypeError(f"numrt reads float16, float32 and float64 arrays, not {dtype}")
    if kind == "M":
        return _date_kind(array)
    if kind == "U":
        return array.astype(object), "text"
    if kind == "O":
        if name in _TEXT_IN:
            return array, "text"
        if name in _DATE_IN and (name == "date_to_number" or _holds_dates(array)):
            return array, "objectdate"
        return _object_numbers(array)
    raise TypeError(f"numrt takes arrays of numbers, bool, str or datetime64, not dtype {dtype}")


def _numrt_overflow(index: int):
    from . import NumrtOverflowError

    return NumrtOverflowError(6, [6], index)


def _object_numbers(array: np.ndarray):
    """An object array of one numeric type as that type's layout; anything
    else stays an object array (each element then takes the scalar call)."""
    flat = array.reshape(-1)
    if flat.size == 0:
        return np.zeros(array.shape, np.float64), "double"
    types = {type(v) for v in flat}
    if types == {Currency}:
        return np.fromiter((v.raw for v in flat), np.int64, flat.size).reshape(array.shape), "currency"
    if types == {Single}:
        bits = np.fromiter((v.bits for v in flat), np.uint32, flat.size)
        return bits.view(np.float32).reshape(array.shape), "single"
    if types == {float}:
        return array.astype(np.float64), "double"
    return array, "object"


def _operand(value, name: str) -> _Operand:
    if isinstance(value, CurrencyArray):
        return _Operand(value.raw, "currency")
    layer = _layer_of(value) if not isinstance(value, np.ndarray) else None
    if layer is not None:
        operand = layer.operand(value, name)
        operand.layer = layer
        return operand
    if isinstance(value, np.ndarray):
        array = value
    elif isinstance(value, (list, tuple)):
        array = np.asarray(value, dtype=object if _holds_objects(value) else None)
    else:
        return _scalar_operand(value, name)
    array, kind = _kind_of_array(array, name)
    return _Operand(array, kind)


def _holds_objects(values) -> bool:
    # Lists of the package's values or dates stay object arrays: NumPy would
    # read datetimes at microseconds and Singles as floats.
    return any(isinstance(v, (Currency, Single, _datetime.date)) or v is None for v in values)


def _holds_dates(array: np.ndarray) -> bool:
    """Whether an object array's elements are dates (None the null date)."""
    return any(isinstance(v, _datetime.date) or v is None for v in array.reshape(-1))


def _scalar_operand(value, name: str) -> _Operand:
    """A scalar beside an array: the layout its scalar call reads it in."""
    if isinstance(value, bool) or isinstance(value, np.bool_):
        return _Operand(np.asarray(bool(value)), "bool")
    if isinstance(value, int):
        if not _INT32_MIN <= value <= _INT32_MAX:
            raise _numrt_overflow(None)
        return _Operand(np.asarray(value, np.int32), "long")
    if isinstance(value, float):
        return _Operand(np.asarray(value, np.float64), "double")
    if isinstance(value, Single):
        return _Operand(np.asarray(value.bits, np.uint32).view(np.float32), "single")
    if isinstance(value, Currency):
        return _Operand(np.asarray(value.raw, np.int64), "currency")
    if isinstance(value, (np.generic,)):
        array, kind = _kind_of_array(np.asarray(value), name)
        return _Operand(array, kind)
    if isinstance(value, str) and name in _TEXT_IN:
        return _Operand(np.asarray(value, dtype=object), "text")
    if (isinstance(value, _datetime.date) or value is None) and name in _DATE_IN:
        array = np.empty((), dtype=object)
        array[()] = value
        return _Operand(array, "objectdate")
    raise TypeError(f"numrt takes int, float, bool, numrt.Single or numrt.Currency here, not {type(value).__name__}")


def _result(array, kind: str):
    array = np.asarray(array)
    if kind == "currency":
        return CurrencyArray.from_raw(array)
    if kind == "date":
        return array.view("datetime64[s]")
    return array


def _out_array(out):
    if out is None:
        return None
    if isinstance(out, CurrencyArray):
        return out.raw
    if isinstance(out, np.ndarray) and out.dtype.kind == "M":
        if out.dtype != np.dtype("datetime64[s]"):
            raise TypeError("out for dates is a datetime64[s] array")
        return out.view(np.int64)
    return out


def _finish(value, kind: str, operands: Sequence[_Operand], errors: str, failed=None):
    """The engine's result as the caller gets it: typed, with a Series' index
    (failed: the elements that "coerce" makes missing in a masked result)."""
    if errors == "mask":
        result, mask = value
        result = _result(result, kind)
    else:
        result, mask = _result(value, kind), None
    series = next((o.series for o in operands if o.series is not None), None)
    missing = [o.missing for o in operands if o.missing is not None]
    if failed is not None:
        missing.append(failed)
    if series is not None or missing:
        # Only a layer above gives an operand a Series or a missing mask.
        layer = next(o.layer for o in operands if o.series is not None or o.missing is not None)
        result = layer.result(result, kind, series, missing, any(o.nullable for o in operands))
        if mask is not None and series is not None:
            mask = layer.like(mask, series)
    return result if mask is None else (result, mask)


def _check_errors(errors: str) -> str:
    if errors not in ("raise", "coerce", "mask"):
        raise ValueError(f"errors is 'raise', 'coerce' or 'mask', not {errors!r}")
    return errors


def _dispatch(name: str, args: tuple, kwargs: dict):
    """Runtime.<name>(*args[1:], **kwargs) with an array among its operands."""
    for value in (*args[1:], *kwargs.values()):
        # A container that the layer above takes whole (a DataFrame: column by column).
        layer = None if isinstance(value, (np.ndarray, CurrencyArray)) else _layer_of(value)
        if layer is not None and layer.takes_whole(value):
            return layer.dispatch_whole(name, args, kwargs)
    rt = args[0]
    errors = _check_errors(kwargs.pop("errors", "raise"))
    out = kwargs.pop("out", None)
    if name in _UNARY:
        operand, params = _UNARY[name]
        values = _bind(name, (operand,), params, args[1:], kwargs)
        x = _operand(values.pop(operand), name)
        return _run(rt, name, [x], values, errors, out)
    if name in _BINARY:
        first, second = _BINARY_OPERANDS.get(name, ("a", "b"))
        values = _bind(name, (first, second), _BINARY[name], args[1:], kwargs)
        va, vb = values.pop(first), values.pop(second)
        a, b = _operand(va, name), _operand(vb, name)
        if a.layer is not None and a.layer is b.layer:
            # Two Series meet on their index, as pandas' own operators do.
            aligned = a.layer.align(va, vb)
            if aligned is not None:
                a, b = _operand(aligned[0], name), _operand(aligned[1], name)
        return _run(rt, name, [a, b], values, errors, out)
    form = _FORMS.get(name)
    if form is None:
        raise TypeError(f"{name}() has no array form")
    return form(name, args, kwargs, errors, out)


def _run(rt, name: str, operands: Sequence[_Operand], params: dict, errors: str, out):
    """The method over the operands' elements; a missing element (NA) is not
    given to the slot at all: the engine runs over the others only."""
    present = _present(operands)
    arrays = [o.array for o in operands]
    # A masked result holds NA: there a failing element of "coerce" is NA,
    # not the library's placeholder (a 0 that reads as a value).
    to_na = errors == "coerce" and any(o.nullable for o in operands)
    if to_na:
        errors = "mask"
    if present is not None:
        if out is not None:
            raise ValueError("out= cannot hold the missing values (NA) of the operands; leave out= away")
        flat = np.flatnonzero(present)
        arrays = [np.broadcast_to(a, present.shape).reshape(-1)[flat] for a in arrays]
    try:
        if any(o.kind == "object" for o in operands):
            value, kind = _object_loop(rt, name, operands, arrays, params, errors)
        elif len(operands) == 1:
            x = operands[0]
            value, kind = _numrt._array_unary(rt, name, arrays[0], x.kind, params, errors, _out_array(out))
        else:
            a, b = operands
            value, kind = _numrt._array_binary(
                rt, name, arrays[0], a.kind, arrays[1], b.kind, params, errors, _out_array(out)
            )
    except _numrt_error() as e:
        if present is None or e.index is None:
            raise
        # The index in the whole operands, not among the present elements.
        raise type(e)(e.number, e.errors, int(flat[e.index])) from None
    if present is not None:
        value = _spread(value, present, errors)
    if to_na:
        value, numbers = value
        return _finish(value, kind, operands, "coerce", np.asarray(numbers) != 0)
    return _finish(value, kind, operands, errors)


def _numrt_error():
    from . import NumrtError

    return NumrtError


def _present(operands: Sequence[_Operand]):
    """True where no operand's element is missing (in the broadcast shape),
    or None when none is missing."""
    masks = [o.missing for o in operands if o.missing is not None]
    if not masks or not any(m.any() for m in masks):
        return None
    shape = np.broadcast_shapes(*(np.shape(o.array) for o in operands))
    missing = np.zeros(shape, bool)
    for m in masks:
        missing |= np.broadcast_to(m, shape)
    return ~missing


def _spread(value, present, errors: str):
    """The results of the present elements at their places; the placeholder
    (0, None) at the missing ones, whose error number is 0."""

    def spread(array):
        array = np.asarray(array)
        whole = np.zeros(present.shape, array.dtype) if array.dtype != object else np.full(present.shape, None)
        whole[present] = array
        return whole

    if errors == "mask":
        return spread(value[0]), spread(value[1])
    return spread(value)


def _object_loop(rt, name: str, operands: Sequence[_Operand], arrays, params: dict, errors: str):
    """Elements of mixed types: each through the scalar call; None stays None.
    The engine's result: (values, kind), with the error numbers for "mask"."""
    from . import NumrtError

    scalar = _numrt._scalar_methods[name]
    shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
    flat = [np.broadcast_to(a, shape).reshape(-1) for a in arrays]
    size = int(np.prod(shape, dtype=np.int64))
    values: list = [None] * size
    mask = np.zeros(size, np.int32)
    for i in range(size):
        cells = [_cell(f[i], o.kind) for f, o in zip(flat, operands)]
        if any(c is None for c in cells):
            continue
        try:
            values[i] = scalar(rt, *cells, **params)
        except NumrtError as e:
            if errors == "raise":
                raise type(e)(e.number, e.errors, i) from None
            mask[i] = e.number
    result = _typed(values, shape)
    kind = "object"
    if isinstance(result, CurrencyArray):
        result, kind = result.raw, "currency"
    if errors == "mask":
        return (result, mask.reshape(shape)), kind
    return result, kind


def _cell(value, kind: str):
    if kind == "currency":
        return Currency.from_raw(int(value))
    if kind == "single":
        return Single(value)
    if isinstance(value, np.generic):
        return value.item() if kind != "bool" else bool(value)
    return value


def _typed(values: list, shape):
    """An array of one type when every element has it, else an object array."""
    types = {type(v) for v in values}
    if len(values) and types == {Currency}:
        raw = np.fromiter((v.raw for v in values), np.int64, len(values))
        return CurrencyArray.from_raw(raw.reshape(shape))
    dtype = {frozenset([float]): np.float64, frozenset([int]): np.int32, frozenset([bool]): np.bool_}
    chosen = dtype.get(frozenset(types))
    if chosen is not None and len(values):
        return np.asarray(values, dtype=chosen).reshape(shape)
    if len(values) and types == {Single}:
        return np.fromiter((v.bits for v in values), np.uint32, len(values)).view(np.float32).reshape(shape)
    array = np.empty(len(values), dtype=object)
    array[:] = values
    return array.reshape(shape)


# --- CurrencyArray -------------------------------------------------------------


def _runtime(runtime=None):
    if runtime is not None:
        return runtime
    from . import default_runtime

    return default_runtime()


class CurrencyArray:
    """An array of Currency amounts stored as their int64 raw counts
    (ten-thousandths): ``.raw`` is that ndarray, ``from_raw`` wraps one
    without a copy.

    ``CurrencyArray(["1.5", Decimal("2.25"), Currency(3), 4])`` reads each
    amount as ``Currency(value)`` does (an int is whole units); a float64
    array converts the library's way (``Runtime.convert``).  Operators run the Currency slots of the
    default runtime over the whole array (``a + b``, ``a * 2``, ``a < b``,
    ``-a``, ``abs(a)``), ``sum()`` is exact and raises NumrtOverflowError
    (error 6) when the total leaves the Currency range, and ``to_float``,
    ``to_decimal`` and ``astype(str)`` convert back.
    """

    __slots__ = ("_raw",)
    __array_ufunc__ = None  # NumPy's operators defer to ours

    def __init__(self, values: Any = ()):
        if isinstance(values, CurrencyArray):
            self._raw = values.raw.copy()
            return
        array = np.asarray(values) if not isinstance(values, (list, tuple)) else None
        if array is not None and array.dtype.kind == "f":
            self._raw = _runtime().convert(array, Currency).raw
            return
        items = np.asarray(values, dtype=object)
        raw = np.fromiter(
            (v.raw if isinstance(v, Currency) else Currency(v).raw for v in items.reshape(-1)),
            np.int64,
            items.size,
        )
        self._raw = raw.reshape(items.shape)

    @classmethod
    def from_raw(cls, raw: Any) -> "CurrencyArray":
        """The amounts whose raw counts are the int64 array ``raw`` (not copied)."""
        array = np.asarray(raw)
        if array.dtype != np.int64:
            if array.dtype.kind not in "iu" or not np.can_cast(array.dtype, np.int64):
                raise TypeError(f"raw Currency counts are int64, not {array.dtype}")
            array = array.astype(np.int64)
        self = cls.__new__(cls)
        self._raw = array
        return self

    @property
    def raw(self) -> npt.NDArray[np.int64]:
        return self._raw

    @property
    def shape(self) -> tuple[int, ...]:
        return self._raw.shape

    @property
    def ndim(self) -> int:
        return self._raw.ndim

    @property
    def size(self) -> int:
        return self._raw.size

    def __len__(self) -> int:
        return len(self._raw)

    @overload
    def __getitem__(self, key: SupportsIndex) -> Currency: ...
    @overload
    def __getitem__(self, key: slice) -> "CurrencyArray": ...
    @overload
    def __getitem__(self, key: Any) -> Any: ...

    def __getitem__(self, key: Any) -> Any:
        raw = self._raw[key]
        if np.ndim(raw) == 0:
            return Currency.from_raw(int(raw))
        return CurrencyArray.from_raw(raw)

    def __setitem__(self, key: Any, value: Any) -> None:
        if isinstance(value, CurrencyArray):
            self._raw[key] = value.raw
        elif isinstance(value, Currency):
            self._raw[key] = value.raw
        else:
            self._raw[key] = CurrencyArray(value).raw if np.ndim(value) else CurrencyArray([value]).raw[0]

    def __iter__(self) -> Iterator[Currency]:
        for i in range(len(self._raw)):
            yield self[i]

    def __array__(self, dtype: Any = None) -> npt.NDArray[Any]:
        values = self.to_decimal() if dtype is None or np.dtype(dtype) == object else self.to_float()
        return values if dtype is None else values.astype(dtype)

    def __repr__(self) -> str:
        return f"CurrencyArray({self.astype(str).tolist()!r})"

    def __reduce__(self) -> tuple[Any, ...]:
        return (CurrencyArray.from_raw, (self._raw,))

    def copy(self) -> "CurrencyArray":
        return CurrencyArray.from_raw(self._raw.copy())

    def reshape(self, *shape: Any) -> "CurrencyArray":
        return CurrencyArray.from_raw(self._raw.reshape(*shape))

    # Conversions.
    def to_float(self, runtime: _numrt.Runtime | None = None) -> npt.NDArray[np.float64]:
        """float64 values (the library's Currency to Double conversion)."""
        return _runtime(runtime).convert(self, float)

    def to_decimal(self) -> npt.NDArray[np.object_]:
        """An object array of decimal.Decimal, exactly."""
        texts = self.astype(str)
        out = np.empty(texts.shape, dtype=object)
        out.reshape(-1)[:] = [_decimal.Decimal(t) for t in texts.reshape(-1)]
        return out

    def astype(self, dtype: Any) -> npt.NDArray[Any]:
        """str: each amount with four decimals ("-1.5000"); float: to_float;
        an integer type: the whole units, truncated toward zero as
        int(Decimal) does (OverflowError beyond the type; the raw counts are
        ``.raw``); object: Currency values."""
        if dtype is str or np.dtype(dtype).kind == "U":
            return _numrt._currency_texts(self._raw)
        if dtype is float or np.dtype(dtype) == np.float64:
            return self.to_float()
        if np.dtype(dtype).kind in "iu":
            target = np.dtype(dtype)
            whole, rest = np.divmod(self._raw, 10_000)  # floor division
            whole += (rest != 0) & (self._raw < 0)
            info = np.iinfo(target)
            if whole.size and (whole.min() < info.min or whole.max() > info.max):
                raise OverflowError(f"an amount's whole units are beyond {target}")
            return whole.astype(target)
        if np.dtype(dtype) == object:
            out = np.empty(self.shape, dtype=object)
            out.reshape(-1)[:] = [Currency.from_raw(int(r)) for r in self._raw.reshape(-1)]
            return out
        raise TypeError(f"a CurrencyArray converts to str, float, an integer type (whole units) or object, not {dtype}")

    def sum(self) -> Currency:
        """The exact total; NumrtOverflowError (error 6) beyond the Currency range."""
        return Currency.from_raw(_numrt._currency_sum(self._raw))

    def round(self, digits: int = 0, runtime: _numrt.Runtime | None = None) -> "CurrencyArray":
        return _runtime(runtime).round(self, digits)

    # Operators, through the default runtime's slots.
    def _binary(self, method: str, other: Any, reflected: bool = False) -> Any:
        rt = _runtime()
        if not _is_operand(other):
            return NotImplemented
        return getattr(rt, method)(other, self) if reflected else getattr(rt, method)(self, other)

    def __add__(self, other: Any) -> CurrencyArray:
        return self._binary("add", other)

    def __radd__(self, other: Any) -> CurrencyArray:
        return self._binary("add", other, True)

    def __sub__(self, other: Any) -> CurrencyArray:
        return self._binary("subtract", other)

    def __rsub__(self, other: Any) -> CurrencyArray:
        return self._binary("subtract", other, True)

    @overload
    def __mul__(self, other: int | Currency | CurrencyArray) -> CurrencyArray: ...
    @overload
    def __mul__(self, other: float | Single) -> npt.NDArray[np.float64]: ...
    @overload
    def __mul__(self, other: Any) -> Any: ...

    def __mul__(self, other: Any) -> Any:
        return self._binary("multiply", other)

    @overload
    def __rmul__(self, other: int | Currency | CurrencyArray) -> CurrencyArray: ...
    @overload
    def __rmul__(self, other: float | Single) -> npt.NDArray[np.float64]: ...
    @overload
    def __rmul__(self, other: Any) -> Any: ...

    def __rmul__(self, other: Any) -> Any:
        return self._binary("multiply", other, True)

    def __truediv__(self, other: Any) -> npt.NDArray[np.float64]:
        return self._binary("divide", other)

    def __rtruediv__(self, other: Any) -> npt.NDArray[np.float64]:
        return self._binary("divide", other, True)

    def __floordiv__(self, other: Any) -> npt.NDArray[np.int32]:
        return self._binary("int_divide", other)

    def __rfloordiv__(self, other: Any) -> npt.NDArray[np.int32]:
        return self._binary("int_divide", other, True)

    def __mod__(self, other: Any) -> npt.NDArray[np.int32]:
        return self._binary("modulo", other)

    def __rmod__(self, other: Any) -> npt.NDArray[np.int32]:
        return self._binary("modulo", other, True)

    def __pow__(self, other: Any) -> npt.NDArray[np.float64]:
        return self._binary("power", other)

    def __rpow__(self, other: Any) -> npt.NDArray[np.float64]:
        return self._binary("power", other, True)

    def __eq__(self, other: Any) -> npt.NDArray[np.bool_]:  # type: ignore[override]
        return self._binary("equal", other)

    def __ne__(self, other: Any) -> npt.NDArray[np.bool_]:  # type: ignore[override]
        return self._binary("not_equal", other)

    def __lt__(self, other: Any) -> npt.NDArray[np.bool_]:
        return self._binary("less_than", other)

    def __le__(self, other: Any) -> npt.NDArray[np.bool_]:
        return self._binary("less_or_equal", other)

    def __gt__(self, other: Any) -> npt.NDArray[np.bool_]:
        return self._binary("greater_than", other)

    def __ge__(self, other: Any) -> npt.NDArray[np.bool_]:
        return self._binary("greater_or_equal", other)

    __hash__ = None  # type: ignore[assignment]

    def __neg__(self) -> CurrencyArray:
        return _runtime().negate(self)

    def __pos__(self) -> CurrencyArray:
        return self

    def __abs__(self) -> CurrencyArray:
        return _runtime().abs(self)


def _is_operand(value) -> bool:
    return isinstance(value, (CurrencyArray, np.ndarray, list, tuple, int, float, Currency, Single, np.generic))


# The short road of numrt._numrt (plain ndarrays and CurrencyArrays) reads the
# same signatures.
_numrt._set_array_signatures(
    {
        **{name: (1, list(params)) for name, (_, params) in _UNARY.items()},
        **{name: (2, list(params)) for name, params in _BINARY.items()},
    },
    CurrencyArray,
)
