"""The array forms of the financial functions: elementwise with broadcasting,
NPV, IRR and MIRR over the last axis of their cash flows.  Every operand is
the Double the scalar call passes (the library's conversion of an int, a
bool, a Single or a Currency), the timing flag an int32."""

from __future__ import annotations

import numpy as np

from . import _numrt
from .arrays import _bind, _finish, _operand, _present, _spread, register_forms

# Each function's parameters in the slot's order, with their defaults (None:
# required); "type" is the timing flag.
_PARAMS: dict[str, dict] = {
    "fv": {"rate": None, "nper": None, "pmt": None, "pv": 0.0, "type": 0},
    "pv": {"rate": None, "nper": None, "pmt": None, "fv": 0.0, "type": 0},
    "pmt": {"rate": None, "nper": None, "pv": None, "fv": 0.0, "type": 0},
    "nper": {"rate": None, "pmt": None, "pv": None, "fv": 0.0, "type": 0},
    "ipmt": {"rate": None, "per": None, "nper": None, "pv": None, "fv": 0.0, "type": 0},
    "ppmt": {"rate": None, "per": None, "nper": None, "pv": None, "fv": 0.0, "type": 0},
    "rate": {"nper": None, "pmt": None, "pv": None, "fv": 0.0, "type": 0, "guess": 0.1},
    "ddb": {"cost": None, "salvage": None, "life": None, "period": None, "factor": 2.0},
    "sln": {"cost": None, "salvage": None, "life": None},
    "syd": {"cost": None, "salvage": None, "life": None, "period": None},
    "npv": {"rate": None, "values": None},
    "irr": {"values": None, "guess": 0.1},
    "mirr": {"values": None, "finance_rate": None, "reinvest_rate": None},
}


def _doubles(rt, value, name):
    """The Doubles the scalar call would pass for value, as a float64 array,
    and the error number of each element's conversion, 0 where none (None
    when none failed)."""
    operand = _operand(value, name)
    if operand.kind == "double":
        return operand, np.asarray(operand.array, dtype=np.float64), None
    if operand.kind == "object":
        from . import NumrtError

        convert = _numrt._scalar_methods["convert"]
        items = np.asarray(operand.array, dtype=object).reshape(-1)
        doubles = np.zeros(items.shape, np.float64)
        failed = np.zeros(items.shape, np.int32)
        for i, v in enumerate(items):
            try:
                doubles[i] = convert(rt, v, float)
            except NumrtError as e:
                failed[i] = e.number
        shape = np.shape(operand.array)
        return operand, doubles.reshape(shape), failed.reshape(shape) if failed.any() else None
    (doubles, failed), _ = _numrt._array_unary(rt, "convert", operand.array, operand.kind, {"to": float}, "mask", None)
    failed = np.asarray(failed)
    return operand, np.asarray(doubles), failed if failed.any() else None


def _flag(value):
    flag = np.asarray(value)
    if flag.dtype.kind not in "iub" or (flag.size and (flag.min() < -(2**31) or flag.max() > 2**31 - 1)):
        raise TypeError("type is an int (or an array of them): 0 at the end of periods, 1 at the start")
    return flag.astype(np.int32)


def _first_nonzero(errors, axis: int):
    """Each row's first nonzero error number along axis, 0 where none."""
    found = np.argmax(errors != 0, axis=axis)
    return np.take_along_axis(errors, np.expand_dims(found, axis), axis).squeeze(axis)


def dispatch(name: str, args: tuple, kwargs: dict, errors: str, out):
    rt = args[0]
    params = _PARAMS[name]
    required = [k for k, v in params.items() if v is None]
    defaults = {k: v for k, v in params.items() if v is not None}
    values = _bind(name, required, defaults, args[1:], kwargs)
    if name in ("npv", "irr", "mirr"):
        flows = _operand(values["values"], name).missing
        if flows is not None and flows.any():
            raise ValueError(f"{name}: a cash flow is missing (NA or NaN in a Series); drop or fill it first")
    if name in ("npv", "irr", "mirr") and errors == "raise" and out is None:
        others = [values[k] for k in params if k != "values"]
        if np.ndim(values["values"]) <= 1 and all(np.ndim(v) == 0 for v in others):
            return _numrt._scalar_methods[name](rt, *[values[k] for k in params])
    operands, arrays, failures = [], [], []
    for key in params:
        if key == "type":
            arrays.append(_flag(values[key]))
            continue
        operand, doubles, failed = _doubles(rt, values[key], name)
        operands.append(operand)
        arrays.append(doubles)
        if failed is not None:
            # A row of cash flows fails with its first flow that does.
            failures.append(_first_nonzero(failed, -1) if key == "values" and failed.ndim else failed)
    # A missing element (NA) is not given to the slot: the elementwise
    # functions run over the others (a row of cash flows is one value).
    present = None if name in ("npv", "irr", "mirr") else _present(operands)
    if present is not None:
        if out is not None:
            raise ValueError("out= cannot hold the missing values (NA) of the operands; leave out= away")
        shape = np.broadcast_shapes(*(np.shape(a) for a in arrays))
        present = np.broadcast_to(present, shape)
        keep = np.flatnonzero(present)
        arrays = [np.broadcast_to(a, shape).reshape(-1)[keep] for a in arrays]
        failures = [np.broadcast_to(f, shape).reshape(-1)[keep] for f in failures]
    from . import ERROR_CLASSES, NumrtError

    # Where an operand did not convert, the call raises at the first element
    # that fails in the result's order, the conversion's or the slot's: it
    # runs masked, and raises from the mask.
    policy = "mask" if failures and errors == "raise" else errors
    try:
        result = _numrt._array_finance(rt, name, tuple(arrays), policy, out)
    except NumrtError as e:
        if present is None or e.index is None:
            raise
        # The index in the whole operands, not among the present elements.
        raise type(e)(e.number, e.errors, int(keep[e.index])) from None
    if failures:
        result = _conversion_failed(result, failures, policy)
    if present is not None:
        result = _spread(result, present, policy)
    if policy != errors:
        numbers = np.asarray(result[1]).reshape(-1)
        first = int(np.flatnonzero(numbers)[0])
        number = int(numbers[first])
        raise ERROR_CLASSES.get(number, NumrtError)(number, [number], first)
    return _finish(result, "double", operands, errors)


def _conversion_failed(result, failures, errors: str):
    """An element whose operand did not convert fails with that conversion's
    error, as the scalar call raises it before its slot is called: NaN under
    "coerce", its number in the mask under "mask" (the first operand's)."""
    values, mask = result if errors == "mask" else (result, None)
    shape = np.shape(values)
    failed = np.zeros(shape, np.int32)
    for f in reversed(failures):  # the first operand's number last, so that it stays
        f = np.broadcast_to(f, shape)
        failed = np.where(f != 0, f, failed)
    if mask is None:
        if not isinstance(values, np.ndarray):  # one element, given back as a scalar
            return np.float64(np.nan) if failed.any() else values
        values[failed != 0] = np.nan
        return values
    mask = np.asarray(mask)
    mask[failed != 0] = failed[failed != 0]
    return values, mask


register_forms(_PARAMS, dispatch)
