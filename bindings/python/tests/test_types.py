"""Python values and the library's types: what goes in, what comes out."""

import datetime
import math
import decimal
import pickle
import struct

import numpy as np
import pytest
from hypothesis import given, settings, strategies as st

import numrt
from numrt import Currency, Single

D = decimal.Decimal
INT64 = st.integers(-(2**63), 2**63 - 1)


@pytest.mark.parametrize(
    "given_value, raw",
    [
        # Text goes through the library's Currency parser, with the default
        # runtime's separators: a fifth decimal rounds half to even.
        ("1234.5", 12345000),
        ("-0.0001", -1),
        (" $1,234.5", 12345000),
        ("1.23456", 12346),
        ("1.00005", 10000),
        ("1.00015", 10002),
        ("922337203685477.5807", 2**63 - 1),
        ("-922337203685477.5808", -(2**63)),
        (D("922337203685477.5807"), 2**63 - 1),
        (D("-922337203685477.5808"), -(2**63)),
        (3, 30000),
        (-922337203685477, -9223372036854770000),
    ],
)
def test_currency_from_text_decimal_and_whole_units(given_value, raw):
    assert Currency(given_value).raw == raw


@pytest.mark.parametrize(
    "bad, error",
    [
        (D("1.23456"), ValueError),  # a Decimal is taken exactly, or refused
        ("1e3", numrt.TypeMismatchError),  # the Currency grammar has no exponent
        ("12 ", numrt.TypeMismatchError),  # nor trailing blanks
        ("NaN", ValueError),
        ("one", ValueError),
        ("922337203685477.5808", OverflowError),
        (2**50, OverflowError),
        (1.5, TypeError),  # a float goes through Runtime.convert
        (True, TypeError),
    ],
)
def test_currency_refuses_what_it_cannot_hold_exactly(bad, error):
    with pytest.raises(error):
        Currency(bad)


@settings(max_examples=300)
@given(INT64)
def test_currency_decimal_round_trip_is_exact(raw):
    c = Currency.from_raw(raw)
    d = c.to_decimal()
    assert d == D(raw).scaleb(-4)
    assert Currency(d).raw == raw
    assert Currency(str(c)).raw == raw
    assert pickle.loads(pickle.dumps(c)).raw == raw


def test_format_specs_apply_to_the_exact_value():
    assert f"{Currency('1234.5'):,.2f}" == "1,234.50"
    assert f"{Currency.from_raw(2**63 - 1):f}" == "922337203685477.5807"
    assert f"{Single(0.1):.10f}" == "0.1000000015"
    assert f"{Currency('2.5')}" == "2.5000"


def test_currency_to_decimal_ignores_the_decimal_context():
    with decimal.localcontext() as ctx:
        ctx.prec = 3
        assert Currency.from_raw(2**63 - 1).to_decimal() == D("922337203685477.5807")


@settings(max_examples=300)
@given(st.integers(0, 2**32 - 1))
def test_single_bits_and_repr_round_trip(bits):
    s = Single.from_bits(bits)
    assert s.bits == bits
    if not math.isnan(float(s)):
        assert Single(str(s)).bits == bits
        assert struct.pack("<f", float(s)) == struct.pack("<I", bits)


def test_single_rounds_to_nearest_binary32():
    assert Single(0.1).bits == 0x3DCCCCCD
    assert Single("0.1").bits == 0x3DCCCCCD
    assert repr(Single(1.5)) == "Single(1.5)"
    assert Single(np.float32(2.5)).bits == 0x40200000


def test_numbers_keep_their_types(rt):
    # The result type follows the operator's promotion, as a runtime's would.
    cases = [
        (rt.add(1, 2), int, 3),
        (rt.add(1, 0.5), float, 1.5),
        (rt.add(Single(1.5), Single(1)), Single, Single(2.5)),
        (rt.add(1, Single(0.5)), float, 1.5),
        (rt.add(Currency("1.5"), 1), Currency, Currency("2.5")),
        (rt.multiply(Currency("0.0003"), Currency("0.5")), Currency, Currency("0.0002")),  # half to even
        (rt.divide(3, 2), float, 1.5),
        (rt.int_divide(7, 2), int, 3),
    ]
    for result, cls, value in cases:
        assert type(result) is cls and result == value


def test_booleans_are_minus_one_and_zero(rt):
    assert rt.add(True, 0) == -1
    assert rt.add(False, 1) == 1
    assert rt.to_text(True) == "True"
    assert rt.from_bool(True) == -1.0
    assert rt.to_bool(Currency("0.0001")) is True


def test_int_out_of_long_range_is_the_librarys_overflow(rt):
    for value in (2**31, -(2**31) - 1, 2**70):
        with pytest.raises(numrt.NumrtOverflowError) as e:
            rt.add(value, 1)
        assert e.value.number == 6
    assert rt.add(2**31 - 1, 0) == 2**31 - 1


def test_result_types_by_class_or_name(rt):
    assert type(rt.add(1, 2, result=Currency)) is Currency
    assert type(rt.add(1, 2, result="single")) is Single
    assert rt.convert(0.1, Single).bits == 0x3DCCCCCD
    with pytest.raises(TypeError):
        rt.add(1, 2, result=str)


def test_every_day_of_the_calendar_round_trips(rt):
    # 0100-01-01 to 9999-12-31: the date serial of each day and back.
    first = datetime.datetime(100, 1, 1)
    days = (datetime.datetime(9999, 12, 31) - first).days + 1
    dates = np.arange(np.datetime64("0100-01-01T00:00:00"), np.datetime64("10000-01-01T00:00:00"),
                      np.timedelta64(1, "D"))
    assert len(dates) == days
    serials = rt.date_to_number(dates)
    expected = np.arange(days, dtype=np.float64) + (first - datetime.datetime(1899, 12, 30)).days
    assert np.array_equal(serials, expected)
    assert np.array_equal(rt.number_to_date(serials), dates)
    # And through Python datetime objects, at a stride (every day above).
    for i in range(0, days, 997):
        d = first + datetime.timedelta(days=i, seconds=i % 86400)
        assert rt.number_to_date(rt.date_to_number(d)) == d


def test_dates_outside_the_librarys_years_raise_value_error(rt):
    for year in (1, 99):
        with pytest.raises(ValueError, match="100 to 9999"):
            rt.date_to_number(datetime.datetime(year, 1, 1))
    with pytest.raises(ValueError, match="whole seconds"):
        rt.date_to_number(datetime.datetime(2000, 1, 1, microsecond=1))
    assert rt.date_to_number(datetime.date(1899, 12, 31)) == 1.0
    # The library's own range check: a serial past 9999-12-31.
    with pytest.raises(numrt.NumrtOverflowError):
        rt.number_to_date(2958466.0)


def test_date_arithmetic(rt):
    noon = datetime.datetime(2000, 1, 1, 12)
    assert rt.add_to_date(np.datetime64("2000-01-01T12:00"), 1) == datetime.datetime(2000, 1, 2, 12)
    assert rt.date_to_number(np.datetime64("NaT")) == 0.0  # the null date
    assert rt.add_to_date(noon, Currency("1.5")) == datetime.datetime(2000, 1, 2, 12)
    assert rt.add_to_date(1, noon) == datetime.datetime(2000, 1, 2, 12)
    assert rt.subtract_from_date(noon, 0.5) == datetime.datetime(2000, 1, 1)
    assert rt.subtract_from_date(noon, datetime.datetime(1999, 12, 31)) == 1.5
