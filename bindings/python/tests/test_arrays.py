"""The array path: each element gives exactly what the scalar call gives,
in an array of the result's type and the input's shape."""

import datetime

import numpy as np
import pytest

import numrt
from numrt import Currency, Single

VALUES = np.array([0.0, -0.0, 0.5, -2.5, 1e-300, 12.375, 31.0, np.pi])


@pytest.mark.parametrize(
    "name, kwargs, dtype",
    [
        ("sqrt", {}, np.float64),
        ("exp", {"result": Single}, np.float32),
        ("round", {"digits": 2}, np.float64),
        ("round", {"result": int}, np.int32),
        ("floor", {}, np.float64),
        ("sign", {}, np.int32),
        ("convert", {"to": Currency}, object),
        ("to_text", {}, object),
        ("render_number", {"digits": 3}, object),
        ("to_bool", {}, bool),
        ("number_to_date", {}, "datetime64[s]"),
    ],
)
def test_elements_match_scalar_calls(rt, name, kwargs, dtype):
    values = np.abs(VALUES) if name == "sqrt" else VALUES
    out = getattr(rt, name)(values.reshape(2, 4), **kwargs)
    assert out.shape == (2, 4) and out.dtype == np.dtype(dtype)
    for x, y in zip(values, out.reshape(-1)):
        scalar = getattr(rt, name)(float(x), **kwargs)
        if dtype == "datetime64[s]":
            assert y == np.datetime64(scalar)
        elif isinstance(scalar, (Single, Currency)):
            assert (scalar.bits if isinstance(scalar, Single) else scalar.raw) == (
                np.float32(y).view(np.uint32) if isinstance(scalar, Single) else y.raw)
        else:
            assert np.array_equal(np.array(y), np.array(scalar))


def test_input_dtypes_keep_their_types(rt):
    assert rt.to_text(np.array([1.5], dtype=np.float32))[0] == rt.to_text(Single(1.5))
    assert rt.convert(np.array([7], dtype=np.int64), float)[0] == 7.0
    assert list(rt.to_text(np.array([True, False]))) == ["True", "False"]
    assert list(rt.parse(np.array(["1,234.5", "&hFF"]))) == [1234.5, 255.0]
    assert list(rt.parse(["1.5", "2"], result=Currency)) == [Currency("1.5"), Currency(2)]
    mixed = rt.abs([Single(-1.5), Currency("-2"), -3.0])
    assert mixed.dtype == object and [type(v) for v in mixed] == [Single, Currency, float]
    dates = [datetime.datetime(2000, 1, 1, 12), None]
    assert list(rt.date_to_number(dates)) == [36526.5, 0.0]


def test_longs_out_of_range_raise_overflow_with_the_index(rt):
    with pytest.raises(numrt.NumrtOverflowError) as e:
        rt.to_text(np.array([1, 2**40], dtype=np.int64))
    assert e.value.index == 1
    with pytest.raises(TypeError):
        rt.sqrt(np.array([1 + 2j]))


def test_an_empty_array_stays_empty(rt):
    assert rt.sqrt(np.array([])).shape == (0,)
