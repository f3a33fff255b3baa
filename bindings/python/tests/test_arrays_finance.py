"""The financial functions on arrays: elementwise with broadcasting, NPV, IRR
and MIRR over the last axis; each element the scalar call's bits."""

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import numrt
from numrt import Currency, CurrencyArray


def bits(values):
    return np.asarray(values, dtype=np.float64).view(np.uint64).tolist()


def scalar_or_error(call):
    try:
        return call()
    except numrt.NumrtError as e:
        return e.number


CASES = [
    ("fv", (np.array([0.0, 0.01, 0.1]), 12, -100.0), {"pv": np.array([[0.0], [500.0]]), "type": 1}),
    ("pv", (0.05, np.array([1, 10, 360]), -100.0), {}),
    ("pmt", (np.array([0.0, 0.05, -1.0]), 12, 1000.0), {"fv": 10.0}),
    ("nper", (0.01, np.array([-100.0, 0.0]), 1000.0), {}),
    ("ipmt", (0.1, np.arange(1, 4), 3, 1000.0), {"type": np.array([0, 1, 0])}),
    ("ppmt", (0.1, np.arange(0, 5), 3, 1000.0), {}),
    ("rate", (np.array([12, 24]), -100.0, 1000.0), {"guess": np.array([0.1, 0.2])}),
    ("ddb", (1000.0, 100.0, 5.0, np.arange(0, 7)), {}),
    ("sln", (np.array([1000, 2000]), 100, np.array([5, 0])), {}),
    ("syd", (1000.0, 100.0, 5.0, np.arange(0, 7)), {}),
]


@pytest.mark.parametrize("name, args, kwargs", CASES, ids=[c[0] for c in CASES])
def test_elementwise_finance_is_the_scalar_call_per_element(rt, name, args, kwargs):
    result, errors = getattr(rt, name)(*args, errors="mask", **kwargs)
    shape = np.broadcast_shapes(*(np.shape(a) for a in list(args) + list(kwargs.values())))
    assert result.shape == shape == errors.shape and result.dtype == np.float64
    for index in np.ndindex(shape):
        point = [np.broadcast_to(a, shape)[index].item() for a in args]
        named = {k: np.broadcast_to(v, shape)[index].item() for k, v in kwargs.items()}
        expected = scalar_or_error(lambda: getattr(rt, name)(*point, **named))
        if isinstance(expected, int):
            assert errors[index] == expected
        else:
            assert errors[index] == 0 and bits(result[index]) == bits(expected)


@settings(max_examples=25)
@given(st.lists(st.lists(st.floats(-1e6, 1e6), min_size=0, max_size=6), min_size=1, max_size=4),
       st.floats(-0.9, 1.0))
def test_cash_flows_over_the_last_axis(flows, rate):
    width = max(len(f) for f in flows)
    table = np.array([f + [0.0] * (width - len(f)) for f in flows])
    with numrt.Runtime() as rt:
        for name, call in [
            ("npv", lambda v, **k: rt.npv(rate, v, **k)),
            ("irr", lambda v, **k: rt.irr(v, **k)),
            ("mirr", lambda v, **k: rt.mirr(v, 0.1, rate, **k)),
        ]:
            result, errors = call(table, errors="mask")
            assert result.shape == (len(flows),)
            for i, row in enumerate(table):
                expected = scalar_or_error(lambda: call(row))
                if isinstance(expected, int):
                    assert errors[i] == expected, name
                else:
                    assert errors[i] == 0 and bits(result[i]) == bits(expected), name


def test_operands_are_the_doubles_of_the_scalar_call(rt):
    # Currency amounts through the library's conversion, bools as -1.
    amounts = CurrencyArray(["1000", "2000.5"])
    assert bits(rt.sln(amounts, 0, 4)) == bits([rt.sln(Currency("1000"), 0, 4), rt.sln(Currency("2000.5"), 0, 4)])
    assert bits(rt.sln(np.array([True]), 0, 4)) == bits([rt.sln(True, 0, 4)])
    # One row of flows and scalar rates stay the scalar call.
    assert rt.npv(0.1, [-100.0, 60.0, 60.0]) == rt.npv(0.1, np.array([-100.0, 60.0, 60.0]))
    with pytest.raises(numrt.InvalidArgumentError) as e:
        rt.irr(np.array([[-100.0, 110.0], [1.0, 2.0]]))
    assert e.value.index == 1
    with pytest.raises(TypeError):
        rt.fv(0.1, 12, -100.0, type=np.array([0.5]))
