"""Integer array elements at the edges of their dtypes and of a Long, read
by the array engine as the scalar call reads the same int: each element
gives the scalar call's result bits, or its error number at its own index,
through every kind of loop (the operators' short loops, the general ones,
texts, dates, finance) and on both roads into the engine (a plain ndarray,
and a pandas Series through numrt.arrays)."""

import datetime
import struct

import numpy as np
import pytest

import numrt
from numrt import Currency, NumrtError, Single

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1

# (dtype, value): int64 on both sides of each end of a Long, the unsigned
# 32- and 64-bit types across 2**31 (and uint64 beyond int64), every narrower
# type at its own ends.
EDGES = (
    [(np.int64, v) for v in (INT32_MIN - 1, INT32_MIN, INT32_MAX, INT32_MAX + 1)]
    + [(np.int64, v) for v in (np.iinfo(np.int64).min, np.iinfo(np.int64).max)]
    + [(t, v) for t in (np.uint32, np.uint64) for v in (INT32_MAX, INT32_MAX + 1)]
    + [(np.uint32, np.iinfo(np.uint32).max), (np.uint64, np.iinfo(np.int64).max)]
    + [(np.uint64, 2**63), (np.uint64, np.iinfo(np.uint64).max)]
    + [(t, v) for t in (np.int8, np.int16, np.int32, np.uint8, np.uint16)
       for v in (int(np.iinfo(t).min), int(np.iinfo(t).max))]
)

# Each method with the integer as its first operand unless named otherwise;
# together they take every loop family of the engine.
METHODS = {
    "convert to Double": lambda rt, x, **k: rt.convert(x, float, **k),
    "convert to Single": lambda rt, x, **k: rt.convert(x, Single, **k),
    "convert to Currency": lambda rt, x, **k: rt.convert(x, Currency, **k),
    "negate": lambda rt, x, **k: rt.negate(x, **k),
    "sqrt": lambda rt, x, **k: rt.sqrt(x, **k),
    "round": lambda rt, x, **k: rt.round(x, -1, **k),
    "sign": lambda rt, x, **k: rt.sign(x, **k),
    "add 1": lambda rt, x, **k: rt.add(x, 1, **k),
    "1 minus": lambda rt, x, **k: rt.subtract(1, x, **k),
    "times Currency": lambda rt, x, **k: rt.multiply(x, Currency("0.5"), **k),
    "int divide by 3": lambda rt, x, **k: rt.int_divide(x, 3, **k),
    "power 1": lambda rt, x, **k: rt.power(x, 1, **k),
    "less than 0": lambda rt, x, **k: rt.less_than(x, 0, **k),
    "to_text": lambda rt, x, **k: rt.to_text(x, **k),
    "render_number": lambda rt, x, **k: rt.render_number(x, 2, **k),
    "to_bool": lambda rt, x, **k: rt.to_bool(x, **k),
    "number_to_date": lambda rt, x, **k: rt.number_to_date(x, **k),
    "add days to a date": lambda rt, x, **k: rt.add_to_date(datetime.datetime(2000, 1, 1), x, **k),
    "pmt of a present value": lambda rt, x, **k: rt.pmt(0.01, 12, x, **k),
    "sln of a cost": lambda rt, x, **k: rt.sln(x, 0, 10, **k),
}


def bits(value):
    """A result by its bits: floats by their binary64 or binary32 words."""
    if isinstance(value, np.datetime64):
        value = None if np.isnat(value) else value.astype("datetime64[s]").item()
    elif isinstance(value, np.generic):
        value = value.item() if not isinstance(value, np.floating) or value.dtype.itemsize == 8 else Single(value)
    if isinstance(value, float):
        return ("Double", struct.pack("<d", value))
    if isinstance(value, Single):
        return ("Single", value.bits)
    if isinstance(value, Currency):
        return ("Currency", value.raw)
    return (type(value).__name__, value)


def scalar_outcome(rt, method, value: int):
    try:
        return 0, bits(method(rt, value))
    except NumrtError as e:
        return e.number, None


def element(result, i: int):
    if hasattr(result, "array") and not isinstance(result, np.ndarray):  # a Series
        result = result.array
        if hasattr(result, "raw"):
            return Currency.from_raw(int(result.raw[i]))
        result = np.asarray(result)
    if isinstance(result, numrt.CurrencyArray):
        return result[i]
    item = result[i]
    return Single.from_bits(int(np.float32(item).view(np.uint32))) if result.dtype == np.float32 else item


def roads():
    yield "ndarray", lambda a: a
    pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
    yield "Series", lambda a: pd.Series(a)


@pytest.mark.parametrize("name", list(METHODS))
def test_an_edge_element_gives_the_scalar_calls_bits_or_error(rt, name):
    method = METHODS[name]
    for road, wrap in roads():
        for dtype, value in EDGES:
            where = f"{name} of {np.dtype(dtype).name} {value} as {road}"
            number, expected = scalar_outcome(rt, method, int(value))
            # Between two ones, so that the element's own index is checked.
            array = wrap(np.array([1, value, 1], dtype=dtype))
            if number == 0:
                assert bits(element(method(rt, array), 1)) == expected, where
            else:
                with pytest.raises(NumrtError) as raised:
                    method(rt, array)
                assert (raised.value.number, raised.value.index) == (number, 1), where
            if road == "ndarray":  # the mask holds each element's own error number
                got, errors = method(rt, array, errors="mask")
                assert list(errors) == [0, number, 0], where
                if number == 0:
                    assert bits(element(got, 1)) == expected, where


def test_an_operand_beyond_a_long_fails_its_financial_element_under_every_policy(rt):
    # The operand's conversion fails as the scalar call's does (error 6),
    # before the slot: the element is NaN under "coerce", 6 in the mask, and
    # its neighbours keep their values; a row of cash flows fails whole.
    pv = np.array([1000, 2**31, 2000, -(2**31) - 1], np.int64)
    rate = np.array([[0.01], [0.02]])
    expected = np.array([[rt.pmt(r, 12, int(v)) if abs(v) < 2**31 else np.nan for v in pv] for r in (0.01, 0.02)])
    coerced = rt.pmt(rate, 12, pv, errors="coerce")
    assert np.array_equal(coerced.view(np.uint64), expected.view(np.uint64))
    values, mask = rt.pmt(rate, 12, pv, errors="mask")
    assert mask.tolist() == [[0, 6, 0, 6]] * 2
    assert np.array_equal(values[:, [0, 2]], expected[:, [0, 2]])
    with pytest.raises(NumrtError) as raised:
        rt.pmt(0.01, 12, pv)
    assert (raised.value.number, raised.value.index) == (6, 1)
    # Broadcast, the index is the result's: pv down a column, its element 1
    # is the result's row 1, flat index 2.
    with pytest.raises(NumrtError) as raised:
        rt.pmt(np.array([0.01, 0.02]), 12, pv[:2].reshape(2, 1))
    assert (raised.value.number, raised.value.index) == (6, 2)
    # A slot's own error before the first conversion that fails comes first.
    lives = np.array([0, 0, 10, 10])  # a life of 0 is error 5 of the slot
    with pytest.raises(NumrtError) as raised:
        rt.ddb(pv, 0, lives, 1)
    assert (raised.value.number, raised.value.index) == (5, 0)
    # Where both fail, the conversion comes first, as in the scalar call.
    assert rt.ddb(pv, 0, lives, 1, errors="mask")[1].tolist() == [5, 6, 0, 6]

    flows = np.array([[-100, 60, 60], [-100, 2**31, 60]], np.int64)
    values, mask = rt.npv(0.1, flows, errors="mask")
    assert mask.tolist() == [0, 6]
    assert values[0] == rt.npv(0.1, [-100, 60, 60])
    assert np.isnan(rt.npv(0.1, flows, errors="coerce")[1])
