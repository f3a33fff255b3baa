"""The currency dtype used as pandas' own dtypes are: registered by
``import numrt``, kept by every operator with or without NA, converted,
aligned, written to JSON and reduced."""

import json
import subprocess
import sys

import numpy as np
import pytest

import numrt
from numrt import Currency

pd = pytest.importorskip("pandas")


def test_import_numrt_registers_the_dtype_before_or_after_pandas():
    for script in (
        "import numrt, pandas as pd\n",  # pandas imported after numrt
        "import pandas as pd, numrt\n",  # and before
    ):
        script += "print(pd.Series(['1.5'], dtype='currency').dtype)\n"
        done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
        assert done.stdout.strip() == "currency"


@pytest.mark.parametrize("values", [["1.10", "-2.5"], ["1.10", None]])
@pytest.mark.parametrize(
    "operation, expected",
    [
        (lambda s: s * 3, ["3.3000", "-7.5000"]),
        (lambda s: 3 * s, ["3.3000", "-7.5000"]),
        (lambda s: s + s, ["2.2000", "-5.0000"]),
        (lambda s: s - s, ["0.0000", "0.0000"]),
        (lambda s: -s, ["-1.1000", "2.5000"]),
        (lambda s: abs(s), ["1.1000", "2.5000"]),
        (lambda s: +s, ["1.1000", "-2.5000"]),
        (lambda s: s.round(), ["1.0000", "-3.0000"]),  # the library's tie: away from zero when negative
        (lambda s: s.cumsum(), ["1.1000", "-1.4000"]),
        (lambda s: pd.DataFrame({"a": s}) * 2, ["2.2000", "-5.0000"]),
    ],
)
def test_every_operator_keeps_the_dtype_with_or_without_na(operation, expected, values):
    s = pd.Series(values, dtype="currency")
    got = operation(s)
    got = got["a"] if isinstance(got, pd.DataFrame) else got
    assert str(got.dtype) == "currency"
    want = [e if v is not None else "<NA>" for e, v in zip(expected, values)]
    assert got.astype(str).tolist() == want


def test_comparisons_give_boolean_and_mixed_types_follow_the_host():
    s = pd.Series(["1.5", None, "3"], dtype="currency")
    assert (s > Currency(2)).tolist() == [False, pd.NA, True] and str((s > 2).dtype) == "boolean"
    # The host's promotion: Currency times a Double, and a division, work in Double.
    assert str((s * 2.0).dtype) == "Float64" and (s / 2).tolist() == [0.75, pd.NA, 1.5]


@pytest.mark.parametrize(
    "values, expected",
    [
        (["1.10", "-1.99", "0.9999", "-0.0001"], [1, -1, 0, 0]),
        (["922337203685477.5807", "-922337203685477.5808"], [922337203685477, -922337203685477]),
    ],
)
def test_astype_int_truncates_as_int_of_decimal(values, expected):
    s = pd.Series(values, dtype="currency")
    assert s.astype(int).tolist() == expected == [int(Currency(v).to_decimal()) for v in values]
    assert s.array.raw.tolist() == [Currency(v).raw for v in values]  # the raw counts stay at .raw
    assert s.array.astype(np.int64).tolist() == expected


def test_astype_int_refuses_na_and_narrow_types():
    with pytest.raises(ValueError, match="NA"):
        pd.Series(["1", None], dtype="currency").astype(int)
    assert pd.Series(["1.5", None], dtype="currency").astype("Int64").tolist() == [1, pd.NA]
    with pytest.raises(OverflowError):
        pd.Series(["3000000000"], dtype="currency").astype("int32")


@pytest.mark.parametrize(
    "column, expected",
    [
        (pd.Series([1.5, 0.1, np.nan]), ["1.5000", "0.1000", "<NA>"]),  # the library's conversion
        (pd.Series([1, -2]), ["1.0000", "-2.0000"]),  # whole units
        (pd.Series([1, None], dtype="Int64"), ["1.0000", "<NA>"]),
        (pd.Series(["1.5", "$2,000.25", None]), ["1.5000", "2000.2500", "<NA>"]),
    ],
)
def test_astype_currency_from_floats_ints_and_texts(column, expected):
    assert column.astype("currency").astype(str).tolist() == expected


def test_to_json_writes_decimal_texts():
    s = pd.Series(["1.10", None], dtype="currency", name="amt")
    assert json.loads(s.to_json()) == {"0": "1.1000", "1": None}
    frame = pd.DataFrame({"amt": s, "n": [1, 2]})
    assert json.loads(frame.to_json(orient="records")) == [{"amt": "1.1000", "n": 1}, {"amt": None, "n": 2}]


def test_two_series_align_on_their_index(rt):
    a = pd.Series(["1", "2", "4"], dtype="currency", index=["x", "y", "z"])
    b = pd.Series(["10", "20"], dtype="currency", index=["y", "x"])
    for got in (a + b, rt.add(a, b)):
        assert list(got.index) == ["x", "y", "z"] and got.astype(str).tolist() == ["21.0000", "12.0000", "<NA>"]
    # A column without NA of its own keeps its layout: int32 stays a Long.
    longs = rt.add(pd.Series(np.array([1, 2], np.int32), index=[0, 1]), pd.Series(np.array([5], np.int32), index=[1]))
    assert str(longs.dtype) == "Int32" and longs.tolist() == [pd.NA, 7]


def test_a_dataframe_in_gives_a_dataframe_out(rt):
    frame = pd.DataFrame({"amt": pd.array(["1.5", None], dtype="currency"), "rate": [0.5, 4.0]}, index=["p", "q"])
    got = rt.multiply(frame, 2)
    assert isinstance(got, pd.DataFrame) and list(got.columns) == ["amt", "rate"] and list(got.index) == ["p", "q"]
    assert str(got["amt"].dtype) == "currency" and got["rate"].tolist() == [1.0, 8.0]
    result, errors = rt.divide(frame, pd.DataFrame({"amt": [0, 1], "rate": [1, 0]}, index=["p", "q"]), errors="mask")
    assert errors.to_numpy().tolist() == [[11, 0], [0, 11]]
    with pytest.raises(numrt.DivisionByZeroError) as raised:
        rt.divide(frame, 0)
    assert "amt" in "".join(getattr(raised.value, "__notes__", []))
    with pytest.raises(TypeError, match="Series"):
        rt.add(frame, frame["rate"])


def test_reductions_work_or_say_why_not():
    s = pd.Series(["1.5", "2.25", "1.5", None], dtype="currency")
    assert s.sum() == Currency("5.25") and s.min() == Currency("1.5") and s.max() == Currency("2.25")
    assert s.value_counts().to_dict() == {Currency("1.5"): 2, Currency("2.25"): 1}
    assert s.describe()["count"] == 3
    assert s.sort_values(ascending=False).head(1).tolist() == [Currency("2.25")]
    with pytest.raises(TypeError, match="astype"):
        s.mean()
    with pytest.raises(TypeError, match="nlargest"):
        s.nlargest(1)
    big = pd.Series([Currency.from_raw(2**62)] * 3, dtype="currency")
    with pytest.raises(numrt.NumrtOverflowError):
        big.cumsum()
