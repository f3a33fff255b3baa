"""Missing values in pandas columns: the slot is not called for a missing
element, which is NA in the result; the result's dtype follows the input's
(masked in, masked out)."""

import numpy as np
import pytest

import numrt
from numrt import Currency

pd = pytest.importorskip("pandas")


@pytest.mark.parametrize(
    "call, column, dtype, expected",
    [
        # Each missing element would raise if given to its slot.
        (lambda rt, s: rt.sqrt(s), [4.0, None], "Float64", [2.0, pd.NA]),
        (lambda rt, s: rt.add(s, s), [4.0, None], "Float64", [8.0, pd.NA]),
        (lambda rt, s: rt.divide(s, s), [4.0, None], "Float64", [1.0, pd.NA]),
        (lambda rt, s: rt.divide(s, s), [4, None], "Int64", [1.0, pd.NA]),
        (lambda rt, s: rt.multiply(s, 2), [4, None], "Int64", [8, pd.NA]),
        (lambda rt, s: rt.convert(s, int), [1.5, None], "Float64", [2, pd.NA]),
        (lambda rt, s: rt.less_than(s, 2.0), [1.5, None], "Float64", [True, pd.NA]),
        (lambda rt, s: rt.negate(s), [True, None], "boolean", [1, pd.NA]),
        (lambda rt, s: rt.divide(s, s), ["2", None], "currency", [Currency(1), pd.NA]),
        (lambda rt, s: rt.parse(s), ["1.5", None], "string", [1.5, pd.NA]),
        (lambda rt, s: rt.text_is_number(s), ["1.5", None], "string", [True, pd.NA]),
    ],
)
def test_masked_columns_skip_the_missing_elements(rt, call, column, dtype, expected):
    s = pd.Series(column, dtype=dtype, index=["x", "y"], name="n")
    got = call(rt, s)
    assert got.tolist() == expected and list(got.index) == ["x", "y"] and got.name == "n"
    assert isinstance(got.dtype, pd.api.extensions.ExtensionDtype)  # masked in, masked out


def test_the_result_dtypes_of_a_masked_column_with_or_without_na(rt):
    for values in ([4.0, None], [4.0, 9.0]):
        s = pd.Series(values, dtype="Float64")
        assert str(rt.sqrt(s).dtype) == "Float64"
        assert str(rt.convert(s, int).dtype) == "Int32"
        assert str(rt.convert(s, Currency).dtype) == "currency"
        assert str(rt.equal(s, s).dtype) == "boolean"
        assert str(rt.sqrt(s, result=numrt.Single).dtype) == "Float32"


@pytest.mark.parametrize("missing", [None, np.nan, pd.NA])
def test_object_text_columns_treat_none_nan_and_na_as_missing(rt, missing):
    # read_csv gives NaN for an empty cell of a text column.
    texts = pd.Series(["1.5", missing, "x"], dtype=object)
    coerced = rt.parse(texts, errors="coerce")
    assert coerced.dtype == np.float64 and coerced[0] == 1.5 and np.isnan(coerced[1]) and np.isnan(coerced[2])
    values, errors = rt.parse(texts, errors="mask")
    assert errors.tolist() == [0, 0, 13]  # the missing one raised nothing: it was not parsed
    with pytest.raises(numrt.TypeMismatchError) as raised:
        rt.parse(texts)
    assert raised.value.index == 2  # the index in the whole column
    assert rt.text_is_number(texts).tolist() == [True, pd.NA, False]


def test_nan_in_a_float_series_is_missing_but_in_an_ndarray_it_is_the_librarys(rt):
    values = np.array([4.0, np.nan])
    got = rt.sqrt(pd.Series(values))
    assert got.dtype == np.float64 and got[0] == 2.0 and np.isnan(got[1])
    assert rt.convert(pd.Series(values), int).tolist() == [4, pd.NA]
    with pytest.raises(numrt.InvalidArgumentError) as raised:
        rt.sqrt(values)  # a NaN operand is the library's error
    assert raised.value.index == 1
    # The place of a failing element counts the missing ones before it.
    with pytest.raises(numrt.InvalidArgumentError) as raised:
        rt.sqrt(pd.Series([np.nan, np.nan, -1.0]))
    assert raised.value.index == 2
    result, errors = rt.sqrt(pd.Series([np.nan, -1.0, 4.0]), errors="mask")
    assert errors.tolist() == [0, 5, 0] and result[2] == 2.0
    with pytest.raises(ValueError, match="out="):
        rt.sqrt(pd.Series([np.nan, 1.0]), out=np.empty(2))


def test_the_financial_functions_skip_missing_elements_too(rt):
    # The hidden value under the NA (a life of 0) is an invalid argument.
    life = pd.Series(pd.arrays.FloatingArray(np.array([10.0, 0.0, 0.0]), np.array([False, True, False])))
    assert rt.ddb(1000.0, 100.0, life, 1.0, errors="coerce").tolist() == [200.0, pd.NA, pd.NA]
    with pytest.raises(numrt.InvalidArgumentError) as raised:
        rt.ddb(1000.0, 100.0, life, 1.0)
    assert raised.value.index == 2
    for flows in (pd.Series([-100.0, None, 60.0], dtype="Float64"), pd.Series([-100.0, 60.0, np.nan])):
        with pytest.raises(ValueError, match="missing"):
            rt.irr(flows)


def test_coerce_gives_na_in_a_masked_result_not_the_placeholder(rt):
    # The library's placeholder for a failed Long or Currency is 0, which a
    # masked column would show as a value.
    longs = pd.Series([1, 2**30, None], dtype="Int64")
    assert rt.multiply(longs, 4, errors="coerce").tolist() == [4, pd.NA, pd.NA]
    amounts = pd.Series([Currency("1"), Currency.from_raw(2**62)], dtype="currency")
    assert rt.multiply(amounts, 4, errors="coerce").tolist() == [Currency(4), pd.NA]
    # An unmasked column keeps the documented placeholder of a plain array.
    assert rt.multiply(pd.Series(np.array([1, 2**30], np.int32)), 4, errors="coerce").tolist() == [4, 0]
