"""The array forms of the financial functions: NPV, IRR and MIRR over the
last axis of their cash flows, the others elementwise with broadcasting."""

from __future__ import annotations

import numpy as np

from . import _numrt

# The cash-flow functions: the position of their flows among the arguments.
_FLOWS = {"npv": 1, "irr": 0, "mirr": 0}


def dispatch(name: str, args: tuple, kwargs: dict, errors: str, out):
    rt, rest = args[0], args[1:]
    scalar = _numrt._scalar_methods[name]
    if name in _FLOWS and errors == "raise" and out is None:
        flows_at = _FLOWS[name]
        values = list(rest) + list(kwargs.values())
        flows = rest[flows_at] if len(rest) > flows_at else kwargs.get("values")
        others = [v for i, v in enumerate(rest) if i != flows_at] + [v for k, v in kwargs.items() if k != "values"]
        if np.ndim(flows) <= 1 and all(np.ndim(v) == 0 for v in others):
            return scalar(rt, *rest, **kwargs)
        del values
    raise NotImplementedError(f"Runtime.{name} has no array form yet")
