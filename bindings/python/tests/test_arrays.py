"""The array forms of the methods: each element gives exactly what the scalar
call of it gives (the same bits, the same error numbers), in an array of the
result's type and the broadcast shape."""

import datetime
import math
import threading

import numpy as np
import pytest
from hypothesis import given, settings
from hypothesis import strategies as st

import numrt
from numrt import Currency, CurrencyArray, Single

# --- Elements against scalar calls ---------------------------------------------

LAYOUTS = ["float64", "float32", "int32", "int64", "bool", "currency"]


def floats(width):
    return st.floats(width=width, allow_nan=True, allow_infinity=True)


ELEMENTS = {
    "float64": floats(64),
    "float32": floats(32),
    "int32": st.integers(-(2**31), 2**31 - 1),
    # Beyond a Long as well: overflow, as the scalar call of the int raises.
    "int64": st.one_of(st.integers(-(2**31), 2**31 - 1), st.integers(-(2**63), 2**63 - 1)),
    "bool": st.booleans(),
    "currency": st.integers(-(2**63), 2**63 - 1),
}


def make_array(layout, values):
    if layout == "currency":
        return CurrencyArray.from_raw(np.array(values, dtype=np.int64))
    return np.array(values, dtype=layout)


def scalar_of(layout, array, i):
    """Element i as the Python value whose scalar call the element stands for."""
    if layout == "currency":
        return array[i]
    value = array[i]
    if layout == "float32":
        return Single.from_bits(int(np.float32(value).view(np.uint32)))
    if layout == "bool":
        return bool(value)
    return value.item() if isinstance(value, np.generic) else value


def arrays_of(layout, size=st.integers(0, 12)):
    return size.flatmap(lambda n: st.lists(ELEMENTS[layout], min_size=n, max_size=n))


def same(result, i, expected):
    """Element i of an array result is the scalar result, bit for bit."""
    if isinstance(result, CurrencyArray):
        return result.raw[i] == expected.raw
    y = result[i]
    if isinstance(expected, Single):
        return int(np.float32(y).view(np.uint32)) == expected.bits
    if isinstance(expected, float):
        return np.float64(y).view(np.uint64) == np.float64(expected).view(np.uint64)
    if isinstance(expected, datetime.datetime):
        return y == np.datetime64(expected, "s")
    if expected is None:
        return np.isnat(y)
    return y == expected and type(y.item() if isinstance(y, np.generic) else y) is type(expected)


def check_against_scalars(rt, name, operands, layouts, kwargs):
    """errors="mask": every element's result and error number as its scalar call's."""
    result, mask = getattr(rt, name)(*operands, errors="mask", **kwargs)
    size = len(mask)
    for i in range(size):
        args = [scalar_of(layout, op, i) for layout, op in zip(layouts, operands)]
        try:
            expected = getattr(rt, name)(*args, **kwargs)
        except numrt.NumrtError as e:
            assert mask[i] == e.number, (name, args, kwargs)
            continue
        assert mask[i] == 0, (name, args, kwargs, mask[i])
        assert same(result, i, expected), (name, args, kwargs, result[i], expected)


UNARY = [
    ("sqrt", {}),
    ("exp", {}),
    ("log", {"result": Single}),
    ("sin", {}),
    ("atan", {"result": Currency}),
    ("round", {"digits": 2}),
    ("round", {"result": int}),
    # A Long element with a result other than a Long is rounded as its Double.
    ("round", {"digits": 1, "result": float}),
    ("round", {"result": Currency}),
    ("convert", {"to": int}),
    ("convert", {"to": Single}),
    ("convert", {"to": Currency}),
    ("convert", {"to": float}),
    ("abs", {}),
    ("negate", {}),
    ("floor", {}),
    ("truncate", {"result": float}),
    ("sign", {}),
    ("to_bool", {}),
    ("from_bool", {}),
    ("to_text", {}),
    ("to_text", {"padded": True}),
    ("render_currency", {"digits": 2, "parentheses": True}),
    ("render_percent", {}),
    ("number_to_date", {}),
]


@pytest.mark.parametrize("name, kwargs", UNARY, ids=[f"{n}-{'-'.join(map(str, k.values()))}" for n, k in UNARY])
@settings(max_examples=12)
@given(data=st.data())
def test_unary_elements_are_the_scalar_calls(rt, name, kwargs, data):
    layout = data.draw(st.sampled_from(LAYOUTS))
    values = data.draw(arrays_of(layout))
    check_against_scalars(rt, name, [make_array(layout, values)], [layout], kwargs)


BINARY = [
    ("add", {}),
    ("subtract", {"result": float}),
    ("multiply", {}),
    ("divide", {}),
    ("int_divide", {}),
    ("modulo", {}),
    ("power", {}),
    ("equal", {}),
    ("less_than", {}),
    ("greater_or_equal", {}),
]


@pytest.mark.parametrize("name, kwargs", BINARY, ids=[n for n, _ in BINARY])
@settings(max_examples=25)
@given(data=st.data())
def test_binary_elements_are_the_scalar_calls_with_the_hosts_promotion(rt, name, kwargs, data):
    left, right = data.draw(st.sampled_from(LAYOUTS)), data.draw(st.sampled_from(LAYOUTS))
    n = data.draw(st.integers(0, 10))
    a = make_array(left, data.draw(arrays_of(left, st.just(n))))
    b = make_array(right, data.draw(arrays_of(right, st.just(n))))
    check_against_scalars(rt, name, [a, b], [left, right], kwargs)


@settings(max_examples=20)
@given(st.lists(st.text(alphabet="0123456789.,-+eE&hHoO $()%", max_size=8), max_size=12))
def test_parse_elements_are_the_scalar_calls(texts):
    with numrt.Runtime() as rt:
        for result in (None, int, Currency, Single):
            check_against_scalars(rt, "parse", [np.array(texts, dtype=object)], ["text"], {"result": result})
            check_against_scalars(rt, "text_is_number", [np.array(texts, dtype=object)], ["text"], {})


def test_dates_of_any_unit_and_nat(rt):
    seconds = np.array(["2000-01-01T12:00:00", "NaT", "1899-12-30", "9999-12-31T23:59:59"], "datetime64[s]")
    dates = [datetime.datetime(2000, 1, 1, 12), None, datetime.datetime(1899, 12, 30),
             datetime.datetime(9999, 12, 31, 23, 59, 59)]
    expected = [rt.date_to_number(d) for d in dates]
    for unit in ["s", "ms", "us"]:
        assert rt.date_to_number(seconds.astype(f"datetime64[{unit}]")).tolist() == expected
    # Nanoseconds reach the year 2262 only.
    assert rt.date_to_number(seconds[:3].astype("datetime64[ns]")).tolist() == expected[:3]
    days = np.array(["2000-01-01", "NaT"], "datetime64[D]")
    assert rt.date_to_number(days).tolist() == [36526.0, 0.0]
    assert rt.date_to_number(np.array(["2000-03"], "datetime64[M]")).tolist() == [36586.0]
    assert rt.date_to_number(seconds[:2].astype("datetime64[ns]"), result=Currency).raw.tolist() == [365265000, 0]
    # Back: datetime64[s], the null date as NaT (every serial has a date here).
    back = rt.number_to_date(np.array([36526.5, 0.0, -1.5]))
    assert back.dtype == np.dtype("datetime64[s]")
    assert back.tolist() == [rt.number_to_date(x) for x in [36526.5, 0.0, -1.5]]
    objects = np.array([datetime.datetime(2000, 1, 1, 12), None], dtype=object)
    assert rt.date_to_number(objects).tolist() == [36526.5, 0.0]


def test_dates_the_host_cannot_carry_raise_value_error_with_the_element(rt):
    with pytest.raises(ValueError, match="element 1"):
        rt.date_to_number(np.array(["2000-01-01T00:00:00", "2000-01-01T00:00:00.5"], "datetime64[ms]"))
    with pytest.raises(ValueError, match="from the year 100 to 9999"):
        rt.date_to_number(np.array(["0050-01-01"], "datetime64[D]"))


# --- Broadcasting, out= and shapes --------------------------------------------


def test_broadcasting_and_shapes(rt):
    a = np.arange(6, dtype=np.float64).reshape(2, 3)
    b = np.array([0.5, 1.5, 2.5], dtype=np.float32)
    total = rt.add(a, b)
    assert total.shape == (2, 3) and total.dtype == np.float64
    assert total[1, 2] == rt.add(5.0, Single(2.5))
    assert rt.less_than(a, 2).tolist() == [[True, True, False], [False, False, False]]
    assert rt.multiply(Currency("1.5"), np.array([2, 3])).raw.tolist() == [30000, 45000]
    # A 0-d array stays 0-d; an empty array keeps the result's dtype.
    assert rt.sqrt(np.array(4.0)).shape == ()
    for name, kwargs, dtype in [("sqrt", {}, np.float64), ("convert", {"to": int}, np.int32),
                                ("to_text", {}, object), ("to_bool", {}, np.bool_),
                                ("number_to_date", {}, "datetime64[s]")]:
        empty = getattr(rt, name)(np.zeros((0, 2)), **kwargs)
        assert empty.shape == (0, 2) and empty.dtype == np.dtype(dtype)


def test_out_receives_the_result(rt):
    x = np.array([1.0, 4.0, 9.0])
    roots = [rt.sqrt(v) for v in x.tolist()]
    out = np.full(3, -1.0)
    assert rt.sqrt(x, out=out) is out and out.tolist() == roots
    strided = np.zeros(6)
    rt.sqrt(x, out=strided[::2])
    assert strided.tolist() == [roots[0], 0, roots[1], 0, roots[2], 0]
    raw = CurrencyArray.from_raw(np.zeros(3, np.int64))
    rt.convert(x, Currency, out=raw)
    assert raw.raw.tolist() == [10000, 40000, 90000]
    with pytest.raises(TypeError):
        rt.sqrt(x, out=np.zeros(3, np.int32))  # float64 results do not go into int32


# --- Error policies ------------------------------------------------------------


def test_raise_names_the_flat_index_of_the_first_failing_element(rt):
    x = np.array([[1.0, 2.0], [0.0, -1.0]])
    with pytest.raises(numrt.InvalidArgumentError) as e:
        rt.log(x)
    assert e.value.index == 2 and e.value.errors == [5]
    with pytest.raises(numrt.InvalidArgumentError) as e:
        rt.log(x.T)  # a Fortran-ordered view: the index is still C order of the result
    assert e.value.index == 1
    with pytest.raises(numrt.NumrtOverflowError) as e:
        rt.to_text(np.array([1, 2**40], dtype=np.int64))
    assert e.value.index == 1


def test_coerce_gives_the_missing_value_or_the_placeholder(rt):
    x = np.array([1.0, 0.0, math.e])
    assert np.isnan(rt.log(x, errors="coerce")[1])
    assert np.isnan(rt.log(x, result=Single, errors="coerce")[1])
    assert rt.divide(np.array([1, 2]), np.array([1, 0]), result=int, errors="coerce").tolist() == [1, 0]
    assert rt.render_number(np.array([1.0, np.inf]), errors="coerce").tolist() == ["1.00", None]
    dates = rt.number_to_date(np.array([1.0, 1e12]), errors="coerce")
    assert np.isnat(dates[1]) and not np.isnat(dates[0])
    parsed = rt.parse(np.array(["1", "x", None], dtype=object), errors="coerce")
    assert parsed[0] == 1.0 and np.isnan(parsed[1]) and np.isnan(parsed[2])


def test_mask_gives_the_result_and_the_error_numbers(rt):
    result, errors = rt.divide(np.array([1.0, 1.0, 1e308]), np.array([2.0, 0.0, 1e-308]), errors="mask")
    assert errors.dtype == np.int32 and errors.tolist() == [0, 11, 6]
    assert result[0] == 0.5
    with pytest.raises(ValueError, match="errors is"):
        rt.sqrt(np.array([1.0]), errors="ignore")


# --- The dtype table ------------------------------------------------------------


@pytest.mark.parametrize(
    "values, name, expected",
    [
        (np.array([1, -2], np.int8), "convert", ("int32", [1, -2])),
        (np.array([65535], np.uint16), "convert", ("int32", [65535])),
        (np.array([2**31 - 1], np.int64), "convert", ("int32", [2**31 - 1])),
        (np.array([2**31], np.int64), "convert", numrt.NumrtOverflowError),
        (np.array([2**63], np.uint64), "convert", numrt.NumrtOverflowError),
        (np.array([True, False]), "convert", ("int32", [-1, 0])),
        (np.array([1.5], np.float16), "to_text", ("object", ["1.5"])),
        (np.array([b"1"]), "convert", TypeError),
        (np.array([1 + 2j]), "convert", TypeError),
        (np.array([1.0], np.longdouble), "convert", TypeError),
        (np.array([1], "timedelta64[s]"), "convert", TypeError),
        (np.array(["1.5", "2"]), "parse", ("float64", [1.5, 2.0])),
        (np.array(["1", None], dtype=object), "parse", ("float64", [1.0, "nan"])),
        (np.array([1.0, None], dtype=object), "convert", ("object", [1, None])),
        ([Currency("1.5"), Currency(2)], "convert", ("currency", [15000, 20000])),
        ([Single(1.5), 2.0], "convert", ("int32", [2, 2])),  # each through its scalar call
        ([Single(1.5), 2.0, None], "convert", ("object", [2, 2, None])),
    ],
)
def test_dtype_table(rt, values, name, expected):
    args = {"convert": {"to": int}, "to_text": {}, "parse": {}}[name]
    if name == "convert" and isinstance(values, list) and isinstance(values[0], Currency):
        args = {"to": Currency}
    if isinstance(expected, type):
        with pytest.raises(expected):
            getattr(rt, name)(values, **args)
        return
    dtype, items = expected
    result = getattr(rt, name)(values, **args)
    if dtype == "currency":
        assert isinstance(result, CurrencyArray) and result.raw.tolist() == items
        return
    assert result.dtype == np.dtype(dtype)
    assert [("nan" if isinstance(v, float) and math.isnan(v) else v) for v in result.tolist()] == items


# --- Threads -----------------------------------------------------------------


def test_two_runtimes_on_two_threads_give_the_one_thread_results():
    x = np.linspace(0.5, 1000.0, 20_000)
    with numrt.Runtime() as rt:
        expected = rt.sqrt(x), rt.to_text(x[:500])
    results = [None, None]

    def work(k):
        with numrt.Runtime() as own:
            results[k] = own.sqrt(x), own.to_text(x[:500])

    threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for sqrt, text in results:
        assert np.array_equal(sqrt.view(np.uint64), expected[0].view(np.uint64))
        assert text.tolist() == expected[1].tolist()


def test_a_closed_runtime_raises_and_the_scalar_path_is_untouched(rt):
    assert rt.sqrt(4.0) == 2.0 and isinstance(rt.sqrt(4.0), float)
    other = numrt.Runtime()
    other.close()
    with pytest.raises(ValueError, match="closed"):
        other.sqrt(np.array([1.0]))


# --- The short loops and the text reader, which the mask checks above miss -----
# errors="mask" runs the generic loops; a plain call (raise) or coerce of a
# numeric layout runs the short loops, one instantiation per pair of
# layouts. Each must give, element for element, the bits the checked loops
# give.

SHORT_VALUES = {
    "float64": [0.5, -2.25, 1e300, 7.0],
    "float32": [0.5, -2.25, 3.0e38, 7.0],
    "int32": [1, -7, 2**31 - 1, 0],
    "int64": [1, -7, 2**40, 0],
    "bool": [True, False, True, False],
    "currency": [15000, -22500, 2**62, 0],
}
SHORT_CASES = [
    ("sqrt", {}),
    ("round", {"digits": 1}),
    ("convert", {"to": Currency}),
    ("negate", {"result": int}),
    ("number_to_date", {}),
    ("add", {}),
    ("multiply", {"result": Single}),
    ("less_than", {}),
]


def element_bits(result, i):
    if isinstance(result, CurrencyArray):
        return int(result.raw[i])
    array = np.asarray(result)
    if array.dtype.kind == "M":
        return int(array.view(np.int64)[i])
    return array.view(f"u{array.dtype.itemsize}")[i].item()


@pytest.mark.parametrize("layout", LAYOUTS)
@pytest.mark.parametrize("name, kwargs", SHORT_CASES, ids=[n for n, _ in SHORT_CASES])
def test_the_short_loops_give_the_checked_loops_bits(rt, layout, name, kwargs):
    a = make_array(layout, SHORT_VALUES[layout])
    operands = [a, a[::-1]] if name in ("add", "multiply", "less_than") else [a]
    checked, numbers = getattr(rt, name)(*operands, errors="mask", **kwargs)
    coerced = getattr(rt, name)(*operands, errors="coerce", **kwargs)
    for i in np.flatnonzero(numbers == 0):
        assert element_bits(coerced, i) == element_bits(checked, i), (name, layout, i)
    ok = numbers == 0
    if ok.all():
        plain = getattr(rt, name)(*operands, **kwargs)
        assert [element_bits(plain, i) for i in range(len(ok))] == [element_bits(checked, i) for i in range(len(ok))]
    else:
        with pytest.raises(numrt.NumrtError) as raised:
            getattr(rt, name)(*operands, **kwargs)
        assert raised.value.index == int(np.argmin(ok)) and raised.value.number == numbers[~ok][0]


# Texts of every width CPython stores (one byte, two bytes, four bytes a
# character), in a runtime whose decimal separator takes two bytes: a unit
# lost or misplaced in an element's UTF-16 makes a number of a text that is
# none, or another number.
WIDE_TEXTS = ["12\u066b5", "-0\u066b125", "12345\u0100", "\u01001", "12\u20ac", "\u0661\u0662", "1\U0001F600",
              "\U0001F6001", "1\u066b5\U0001F600", "-1.5", "", "3,5\u00a0"]


def test_texts_of_every_width_are_read_as_the_scalar_call_reads_them():
    with numrt.Runtime(decimal="\u066b") as rt:
        texts = np.array(WIDE_TEXTS, dtype=object)
        assert rt.parse(texts[:2]).tolist() == [12.5, -0.125]
        for result in (None, int, Currency):
            check_against_scalars(rt, "parse", [texts], ["text"], {"result": result})
        check_against_scalars(rt, "text_is_number", [texts], ["text"], {})
