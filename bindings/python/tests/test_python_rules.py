"""Single and Currency keep Python's rules: comparisons by exact value with
hashes that agree, round() and the math module's whole-number functions,
and a package that shows only its names."""

import datetime
import math
import operator
import re
from decimal import Decimal as D
from fractions import Fraction as F
from pathlib import Path

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

import numrt
from numrt import Currency, Single

C = Currency
SIX = [operator.lt, operator.le, operator.eq, operator.ne, operator.gt, operator.ge]


def exact(v):
    if isinstance(v, Currency):
        return F(v.raw, 10000)
    if isinstance(v, np.generic):
        v = v.item()
    f = float(v)
    return f if math.isinf(f) else F(v) if not isinstance(v, Single) else F(f)


@pytest.mark.parametrize(
    "a, b",
    [
        (C("0.3"), 0.3),  # the float is 0.29999999999999998889...
        (C("0.5"), 0.5),
        (C("0.5"), D("0.5")),
        (C("0.5"), F(1, 2)),
        (C("0.1"), Single(0.1)),  # the Single is 0.10000000149...
        (Single(0.1), 0.1),
        (Single(0.5), D("0.5")),
        (Single(0.5), F(1, 2)),
        (Single(16777216), 16777217),
        (C(1), 1),
        (C(1), True),  # Python's True is 1, whatever the host's is
        (C(-1), -1.0),
        (C.from_raw(1), 5e-324),  # the smallest subnormal
        (C.from_raw(-1), -1e-4),  # the Double below -0.0001
        (C.from_raw(2**63 - 1), 2**63),
        (C.from_raw(2**63 - 1), 2**70),
        (C.from_raw(-(2**63)), -(2**70)),
        (C.from_raw(2**63 - 1), 9.223372036854776e14),
        (C.from_raw(2**63 - 1), float("inf")),
        (C.from_raw(-(2**63)), float("-inf")),
        (C("123.4567"), D("123.45670000001")),
        (C(0), -0.0),
        (C("2.5"), np.float32(2.5)),
        (Single(2.5), np.int32(3)),
    ],
)
def test_comparisons_are_by_exact_value_both_ways(a, b):
    x, y = exact(a), exact(b)
    for op in SIX:
        assert op(a, b) is op(x, y), (op, a, b)
        assert bool(op(b, a)) is op(y, x), (op, b, a)  # a numpy scalar answers with its own bool


def test_nan_is_unordered():
    nan = Single.from_bits(0x7FC00000)
    for a, b in [(nan, nan), (nan, 1.0), (C(1), float("nan")), (nan, C(0))]:
        assert [op(a, b) for op in SIX] == [False, False, False, True, False, False]


def test_other_types_are_not_numbers():
    assert C(1) != "1" and Single(1) != None  # noqa: E711
    with pytest.raises(TypeError):
        C(1) < "2"


@settings(max_examples=500)
@given(st.integers(-(2**63), 2**63 - 1), st.floats(allow_nan=False))
def test_currency_against_float_is_exact(raw, d):
    c, x, y = C.from_raw(raw), F(raw, 10000), F(d) if math.isfinite(d) else d
    assert [op(c, d) for op in SIX] == [op(x, y) for op in SIX]


@settings(max_examples=500)
@given(st.integers(-(2**63), 2**63 - 1))
def test_equal_values_hash_alike(raw):
    c = C.from_raw(raw)
    assert hash(c) == hash(F(raw, 10000)) == hash(c.to_decimal())
    if raw % 10000 == 0:
        assert hash(c) == hash(raw // 10000)
    if float(F(raw, 10000)) == F(raw, 10000):
        assert hash(c) == hash(float(F(raw, 10000)))


def test_sets_and_dicts_see_one_value():
    assert len({C("0.5"), 0.5, D("0.5"), F(1, 2), Single(0.5)}) == 1
    assert len({C(1), 1, 1.0, True}) == 1
    assert len({C("0.1"), Single(0.1), 0.1}) == 3
    assert {C(2): "two"}[2] == "two"
    assert hash(Single(0.1)) == hash(float(Single(0.1)))


def test_the_hosts_comparison_is_the_runtimes(rt):
    # The host narrows a Double to Single, and rounds one to four decimals
    # for Currency: 0.1 equals both there.
    assert rt.equal(Single(0.1), 0.1) and Single(0.1) != 0.1
    assert rt.equal(C("0.1"), 0.1) and C("0.1") != 0.1
    assert rt.less_than(C("0.1"), 0.10004) is False and C("0.1") < 0.10004


@pytest.mark.parametrize(
    "call, expected",
    [
        # round(): an int, by the library's rounding.
        (lambda: round(C("2.5")), 2),
        (lambda: round(C("3.5")), 4),
        (lambda: round(C("-2.5")), -3),  # a negative tie goes away from zero (Python: -2)
        (lambda: round(Single(2.5)), 2),
        (lambda: round(Single(-2.5)), -2),
        # round(x, n): the same type.
        (lambda: round(C("1.2345"), 2), C("1.23")),
        (lambda: round(C("1.235"), 2), C("1.24")),
        (lambda: round(C("-1.235"), 2), C("-1.24")),
        (lambda: round(C("1234.5678"), -2), C("1235")),  # n below 0 acts as 0 (Python: 1200)
        (lambda: round(C("1.23456"), 9), C("1.2346")),
        (lambda: round(Single(1.25), 1), Single(1.2)),
        (lambda: round(Single(2.675), 2), Single(2.67)),
        # floor, trunc, ceil: ints.
        (lambda: math.floor(C("-1.5")), -2),
        (lambda: math.floor(C("1.9999")), 1),
        (lambda: math.trunc(C("-1.5")), -1),
        (lambda: math.ceil(C("-1.5")), -1),
        (lambda: math.ceil(C("1.0001")), 2),
        (lambda: math.ceil(C("2")), 2),
        (lambda: math.ceil(C.from_raw(2**63 - 1)), 922337203685478),
        (lambda: math.floor(Single(-0.5)), -1),
        (lambda: math.trunc(Single(-2.5)), -2),
        (lambda: math.ceil(Single(0.5)), 1),
        (lambda: math.ceil(Single(-0.5)), 0),
    ],
)
def test_whole_numbers_through_the_librarys_rounding(call, expected):
    result = call()
    assert type(result) is type(expected) and result == expected


def test_whole_numbers_of_what_has_none():
    with pytest.raises(OverflowError):
        round(Single.from_bits(0x7F800000))
    with pytest.raises(ValueError):
        math.floor(Single.from_bits(0x7FC00000))
    # The floor of the most negative Currency is below the range.
    with pytest.raises(numrt.NumrtOverflowError):
        math.floor(C.from_raw(-(2**63)))


def test_version_and_names():
    pyproject = (Path(__file__).parents[1] / "pyproject.toml").read_text()
    assert re.search(r'^version = "(.*)"', pyproject, re.M) is None  # read from the package
    assert re.fullmatch(r"\d+\.\d+\.\d+", numrt.__version__)
    names = dir(numrt)
    assert "__version__" in names and set(numrt.__all__) <= set(names)
    assert [n for n in names if n.startswith("_") and n != "__version__"] == []
    assert "annotations" not in names


def test_zoned_datetimes_are_refused_with_how_to_convert(rt):
    zoned = datetime.datetime(2020, 1, 1, 12, tzinfo=datetime.timezone(datetime.timedelta(hours=2)))
    for call in (lambda: rt.date_to_number(zoned), lambda: rt.add_to_date(zoned, 1)):
        with pytest.raises(ValueError, match=r"astimezone\(datetime.timezone.utc\).replace\(tzinfo=None\)"):
            call()
    naive = zoned.astimezone(datetime.timezone.utc).replace(tzinfo=None)
    assert rt.number_to_date(rt.date_to_number(naive)) == datetime.datetime(2020, 1, 1, 10)
