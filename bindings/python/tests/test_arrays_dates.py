"""add_to_date and subtract_from_date over arrays: each element is the scalar
call of its date and number (the same bits, the same error numbers), dates of
any datetime64 unit in, datetime64[s] out, NaT the null date."""

import datetime

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import numrt
from numrt import Currency, CurrencyArray, Single

# Whole seconds of the host's years 100 to 9999, and NaT.
FIRST = int(np.datetime64("0100-01-01T00:00:00", "s").view(np.int64))
LAST = int(np.datetime64("9999-12-31T23:59:59", "s").view(np.int64))
NAT = np.iinfo(np.int64).min
DATES = st.one_of(st.integers(FIRST, LAST), st.just(NAT))

NUMBERS = {
    "float64": st.one_of(st.floats(-4e6, 4e6), st.floats(allow_nan=True, allow_infinity=True)),
    "float32": st.floats(-4e6, 4e6, width=32),
    "int32": st.integers(-(2**31), 2**31 - 1),
    "int64": st.integers(-(2**40), 2**40),
    "bool": st.booleans(),
    "currency": st.integers(-(2**63), 2**63 - 1),
}


def numbers(layout, values):
    if layout == "currency":
        return CurrencyArray.from_raw(np.array(values, dtype=np.int64))
    return np.array(values, dtype=layout)


def element(array, i):
    """Element i as the Python value of its scalar call."""
    value = array[i]
    if isinstance(array, CurrencyArray):
        return value
    if array.dtype == np.float32:
        return Single.from_bits(int(np.float32(value).view(np.uint32)))
    if array.dtype.kind == "M":
        return value.astype("datetime64[s]").item()  # NaT: None, the null date
    return value.item()


def same(y, expected):
    if isinstance(expected, float):
        return np.float64(y).view(np.uint64) == np.float64(expected).view(np.uint64)
    if expected is None:
        return np.isnat(y)
    return y == np.datetime64(expected, "s")


def check_against_scalars(rt, name, a, b):
    result, mask = getattr(rt, name)(a, b, errors="mask")
    assert len(mask) == len(result)
    for i in range(len(mask)):
        args = (element(a, i), element(b, i))
        try:
            expected = getattr(rt, name)(*args)
        except numrt.NumrtError as e:
            assert mask[i] == e.number, (name, args)
            continue
        assert mask[i] == 0, (name, args, mask[i])
        assert same(result[i], expected), (name, args, result[i], expected)


@settings(max_examples=30)
@given(data=st.data())
def test_elements_are_the_scalar_calls(rt, data):
    layout = data.draw(st.sampled_from(sorted(NUMBERS)))
    unit = data.draw(st.sampled_from(["s", "ms", "ns"]))
    n = data.draw(st.integers(0, 8))
    seconds = np.array(data.draw(st.lists(DATES, min_size=n, max_size=n)), np.int64).view("datetime64[s]")
    if unit == "ns":  # the years datetime64[ns] holds
        seconds = np.where((seconds > np.datetime64("1678-01-01")) & (seconds < np.datetime64("2262-01-01")),
                           seconds, np.datetime64("NaT"))
    dates = seconds.astype(f"datetime64[{unit}]")
    x = numbers(layout, data.draw(st.lists(NUMBERS[layout], min_size=n, max_size=n)))
    others = np.array(data.draw(st.lists(DATES, min_size=n, max_size=n)), np.int64).view("datetime64[s]")
    check_against_scalars(rt, "add_to_date", dates, x)
    check_against_scalars(rt, "add_to_date", x, dates)
    check_against_scalars(rt, "subtract_from_date", dates, x)
    check_against_scalars(rt, "subtract_from_date", dates, others.astype("datetime64[m]") if unit == "s" else others)


def test_broadcasting_units_and_operand_forms(rt):
    days = np.array(["2000-01-01", "NaT", "1999-12-31"], "datetime64[D]")
    steps = np.array([[0.5], [-1.0]])
    result = rt.add_to_date(days, steps)
    assert result.dtype == np.dtype("datetime64[s]") and result.shape == (2, 3)
    assert result.tolist() == [[rt.add_to_date(d, s) for d in days.astype("datetime64[s]").tolist()]
                               for s in (0.5, -1.0)]
    assert rt.add_to_date(2, days).tolist() == rt.add_to_date(days, 2).tolist()
    # A date minus a date: the days between, float64, whatever the two units.
    between = rt.subtract_from_date(days.astype("datetime64[ms]"), np.datetime64("2000-01-01T12", "h"))
    assert between.dtype == np.float64 and between[0] == -0.5 and between[2] == -1.5
    # Lists of datetimes (None the null date), a datetime beside an array, keywords.
    jan1 = datetime.datetime(2000, 1, 1)
    assert rt.subtract_from_date([jan1, None], x=1).tolist() == [
        rt.subtract_from_date(jan1, 1), rt.subtract_from_date(None, 1)]
    assert rt.subtract_from_date(date=jan1, x=np.array([1, 2], np.int32)).tolist() == [
        datetime.datetime(1999, 12, 31), datetime.datetime(1999, 12, 30)]
    out = np.empty(3, "datetime64[s]")
    rt.add_to_date(days, Currency("1.5"), out=out)
    assert out.tolist() == [rt.add_to_date(d, Currency("1.5")) for d in days.astype("datetime64[s]").tolist()]


# One table of the missing and failing elements: the operands, and what
# coerce gives (NaT or NaN where the scalar call raises).
FAILING = [
    ("add_to_date", np.array(["2000-01-01", "NaT"], "datetime64[s]"), np.array([1e9, 1.0])),
    ("add_to_date", np.array([np.nan, 1.0]), np.datetime64("2000-01-01", "D")),
    ("subtract_from_date", np.array(["0100-01-01", "NaT"], "datetime64[s]"), np.array([1.0, 1.0])),
    ("subtract_from_date", np.array(["2000-01-01", "NaT"], "datetime64[s]"), np.array([2**40, 0], np.int64)),
    ("subtract_from_date", np.array(["2000-01-01", "NaT"], "datetime64[s]"),
     np.array(["NaT", "2000-01-02"], "datetime64[s]")),
]


@pytest.mark.parametrize("name, a, b", FAILING, ids=[f"{f[0]}-{i}" for i, f in enumerate(FAILING)])
def test_nat_coerce_and_mask_follow_the_scalar_calls(rt, name, a, b):
    shape = np.broadcast_shapes(np.shape(a), np.shape(b))
    seconds = [np.asarray(v).astype("datetime64[s]") if np.asarray(v).dtype.kind == "M" else v for v in (a, b)]
    pairs = list(zip(*(np.broadcast_to(v, shape).tolist() for v in seconds)))
    scalars = []
    for args in pairs:
        try:
            scalars.append((getattr(rt, name)(*args), 0))
        except numrt.NumrtError as e:
            scalars.append((None, e.number))
    result, mask = getattr(rt, name)(a, b, errors="mask")
    assert mask.tolist() == [number for _, number in scalars]
    coerced = getattr(rt, name)(a, b, errors="coerce")
    for i, (expected, number) in enumerate(scalars):
        if number:
            assert np.isnan(coerced[i]) if coerced.dtype == np.float64 else np.isnat(coerced[i])
            # A failed call gives no date to keep: NaT under "mask" too.
            assert result.dtype.kind != "M" or np.isnat(result[i])
        else:
            assert same(coerced[i], expected) and same(result[i], expected)
    first = next((i for i, (_, number) in enumerate(scalars) if number), None)
    if first is None:  # NaT only: the null date, no error
        assert np.array_equal(getattr(rt, name)(a, b), coerced, equal_nan=True)
        return
    with pytest.raises(numrt.NumrtError) as raised:
        getattr(rt, name)(a, b)
    assert (raised.value.number, raised.value.index) == (scalars[first][1], first)


def test_a_serial_beyond_the_dates_is_nat_under_mask_in_an_array_and_a_series(rt):
    serials = np.array([1.0, 2958466.0, -700000.0, 2.0])  # 2958465 is 9999-12-31
    dates, errors = rt.number_to_date(serials, errors="mask")
    assert errors.tolist() == [6 if abs(s) > 2958465 or s < -657434 else 0 for s in serials]
    assert np.isnat(dates).tolist() == [False, True, True, False]
    assert dates[0] == np.datetime64(rt.number_to_date(1.0))
    pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
    dates, errors = rt.number_to_date(pd.Series(serials), errors="mask")
    assert dates.isna().tolist() == [False, True, True, False]
    assert errors.tolist() == [0, 6, 6, 0]


def test_inputs_that_are_no_dates_raise(rt):
    with pytest.raises(TypeError):
        rt.subtract_from_date(np.array([1.0]), 1.0)
    with pytest.raises(TypeError):
        rt.add_to_date(np.array(["x"]), 1.0)
    with pytest.raises(ValueError, match="fraction of a second"):
        rt.add_to_date(np.array(["2000-01-01T00:00:00.5"], "datetime64[ms]"), 1.0)
