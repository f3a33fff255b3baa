"""numrt.CurrencyArray: amounts stored as int64 raw counts, its conversions,
its operators (the Currency slots over the whole array) and its exact sum."""

import decimal
import pickle

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import numrt
from numrt import Currency, CurrencyArray, Single

RAW = st.integers(-(2**63), 2**63 - 1)


def test_construction_reads_amounts_exactly():
    a = CurrencyArray(["1.5", decimal.Decimal("-0.0001"), Currency(3), 4])
    assert a.raw.dtype == np.int64 and a.raw.tolist() == [15000, -1, 30000, 40000]
    assert CurrencyArray(["1.23456"]).raw.tolist() == [Currency("1.23456").raw]  # as Currency(text) reads it
    with pytest.raises(numrt.TypeMismatchError):
        CurrencyArray(["1", "x"])
    # A float64 array converts the library's way: positive halves up, negatives truncated.
    assert CurrencyArray(np.array([0.00005, -0.00005])).raw.tolist() == [1, 0]
    raw = np.array([1, 2, 3], np.int64)
    view = CurrencyArray.from_raw(raw)
    raw[0] = 7
    assert view.raw[0] == 7 and view[0] == Currency.from_raw(7)  # no copy
    with pytest.raises(TypeError):
        CurrencyArray.from_raw(np.array([1.5]))


def test_conversions_back():
    a = CurrencyArray(["-1.5", "0", "922337203685477.5807"])
    assert a.astype(str).tolist() == ["-1.5000", "0.0000", "922337203685477.5807"]
    assert a.to_decimal().tolist() == [decimal.Decimal("-1.5"), 0, decimal.Decimal("922337203685477.5807")]
    assert a.to_float().tolist() == [float(v) for v in a]
    # Integer types take the whole units, truncated as int(Decimal) does.
    assert a.astype(np.int64).tolist() == [int(v.to_decimal()) for v in a] == [-1, 0, 922337203685477]
    with pytest.raises(OverflowError):
        a.astype(np.int32)
    assert a.astype(object).tolist() == list(a)
    assert repr(CurrencyArray(["1.25"])) == "CurrencyArray(['1.2500'])"


def test_pickle_is_one_buffer():
    a = CurrencyArray.from_raw(np.arange(100_000, dtype=np.int64))
    data = pickle.dumps(a, protocol=5)
    assert len(data) < 900_000
    b = pickle.loads(data)
    assert isinstance(b, CurrencyArray) and np.array_equal(a.raw, b.raw)


@settings(max_examples=40)
@given(st.lists(st.tuples(RAW, RAW), min_size=1, max_size=10), st.sampled_from(["+", "-", "*", "/", "<", "=="]))
def test_operators_are_the_scalar_operators(pairs, op):
    a = CurrencyArray.from_raw(np.array([p[0] for p in pairs], np.int64))
    b = CurrencyArray.from_raw(np.array([p[1] for p in pairs], np.int64))
    scalar = {"+": lambda x, y: x + y, "-": lambda x, y: x - y, "*": lambda x, y: x * y,
              "/": lambda x, y: x / y, "<": lambda x, y: x < y, "==": lambda x, y: x == y}[op]
    expected = []
    for x, y in zip(a, b):
        try:
            expected.append(scalar(x, y))
        except numrt.NumrtError as e:
            expected.append(e)
    if any(isinstance(e, numrt.NumrtError) for e in expected):
        first = next(i for i, e in enumerate(expected) if isinstance(e, numrt.NumrtError))
        with pytest.raises(numrt.NumrtError) as raised:
            scalar(a, b)
        assert raised.value.index == first and raised.value.number == expected[first].number
        return
    result = scalar(a, b)
    for got, want in zip(result, expected):
        got = got.item() if isinstance(got, np.generic) else got
        assert type(got) is type(want)
        assert (got.raw == want.raw) if isinstance(want, Currency) else got == want


def test_mixed_operands_follow_the_hosts_promotion():
    a = CurrencyArray(["1.5", "-2.5"])
    assert isinstance(a + 1, CurrencyArray) and (a + 1).raw.tolist() == [25000, -15000]
    assert (a * 2.0).dtype == np.float64  # Currency with Double multiplies in Double
    assert isinstance(a * 2, CurrencyArray)
    assert (np.array([1.0, 2.0]) + a).raw.tolist() == [25000, -5000]  # reflected: ndarray defers
    assert (-a).raw.tolist() == [-15000, 25000] and abs(a).raw.tolist() == [15000, 25000]
    assert a.round().raw.tolist() == [20000, -30000]  # Currency ties: positive to even, negative away
    assert (a < Currency(0)).tolist() == [False, True]
    assert (a == Single(1.5)).tolist() == [True, False]


def test_sum_is_exact_and_raises_overflow():
    a = CurrencyArray.from_raw(np.array([2**62, 2**62, -(2**62)], np.int64))
    assert a.sum() == Currency.from_raw(2**62)  # the running total leaves int64; the sum does not
    with pytest.raises(numrt.NumrtOverflowError):
        CurrencyArray.from_raw(np.array([2**62, 2**62], np.int64)).sum()
    assert CurrencyArray.from_raw(np.zeros(0, np.int64)).sum() == Currency(0)


def test_int64_raw_counts_are_read_as_currency_only_when_asked(rt):
    raw = np.array([15000], np.int64)
    assert rt.to_text(CurrencyArray.from_raw(raw)).tolist() == [rt.to_text(Currency("1.5"))]
    assert rt.to_text(raw).tolist() == ["15000"]  # an int64 array is a Long array
