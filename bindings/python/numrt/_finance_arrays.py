"""The array forms of the financial functions: elementwise with broadcasting,
NPV, IRR and MIRR over the last axis of their cash flows.  Every operand is
the Double the scalar call passes (the library's conversion of an int, a
bool, a Single or a Currency), the timing flag an int32."""

from __future__ import annotations

import numpy as np

from . import _numrt
from .arrays import _bind, _finish, _operand, register_forms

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
    """The Doubles the scalar call would pass for value, as a float64 array."""
    operand = _operand(value, name)
    if operand.kind == "double":
        return operand, np.asarray(operand.array, dtype=np.float64)
    if operand.kind == "object":
        convert = _numrt._scalar_methods["convert"]
        flat = [convert(rt, v, float) for v in np.asarray(operand.array, dtype=object).reshape(-1)]
        return operand, np.array(flat, dtype=np.float64).reshape(np.shape(operand.array))
    doubles, _ = _numrt._array_unary(rt, "convert", operand.array, operand.kind, {"to": float}, "raise", None)
    return operand, np.asarray(doubles)


def _flag(value):
    flag = np.asarray(value)
    if flag.dtype.kind not in "iub" or (flag.size and (flag.min() < -(2**31) or flag.max() > 2**31 - 1)):
        raise TypeError("type is an int (or an array of them): 0 at the end of periods, 1 at the start")
    return flag.astype(np.int32)


def dispatch(name: str, args: tuple, kwargs: dict, errors: str, out):
    rt = args[0]
    params = _PARAMS[name]
    required = [k for k, v in params.items() if v is None]
    defaults = {k: v for k, v in params.items() if v is not None}
    values = _bind(name, required, defaults, args[1:], kwargs)
    if name in ("npv", "irr", "mirr") and errors == "raise" and out is None:
        others = [values[k] for k in params if k != "values"]
        if np.ndim(values["values"]) <= 1 and all(np.ndim(v) == 0 for v in others):
            return _numrt._scalar_methods[name](rt, *[values[k] for k in params])
    operands, arrays = [], []
    for key in params:
        if key == "type":
            arrays.append(_flag(values[key]))
            continue
        operand, doubles = _doubles(rt, values[key], name)
        operands.append(operand)
        arrays.append(doubles)
    result = _numrt._array_finance(rt, name, tuple(arrays), errors, out)
    return _finish(result, "double", operands, errors)


register_forms(_PARAMS, dispatch)
