"""pandas: the Currency dtype (int64 raw counts with an NA mask) and Series
in and out of the Runtime methods with their index, name and NA."""

import pickle

import numpy as np
import pytest

import numrt
from numrt import Currency, CurrencyArray

pd = pytest.importorskip("pandas")
pandas_ext = pytest.importorskip("numrt.pandas_ext")


@pytest.fixture
def amounts():
    return pd.Series(["1.5", "2.25", None, "-0.0001"], dtype="currency", index=list("abcd"), name="amount")


def test_a_series_of_amounts_prints_sums_and_converts(amounts):
    assert amounts.dtype == pandas_ext.CurrencyDtype()
    assert "1.5000" in repr(amounts) and "<NA>" in repr(amounts)
    assert amounts.sum() == Currency("3.7499")
    assert amounts.astype(str).tolist() == ["1.5000", "2.2500", "<NA>", "-0.0001"]
    assert amounts.to_numpy().tolist() == [Currency("1.5"), Currency("2.25"), pd.NA, Currency("-0.0001")]
    assert amounts.min() == Currency("-0.0001") and amounts.max() == Currency("2.25")
    assert amounts.array.raw.tolist()[:2] == [15000, 22500]
    assert pd.array(CurrencyArray(["7"]), dtype="currency")[0] == Currency(7)


def test_groupby_sums_are_exact():
    # Sums that a float64 column gets wrong: 0.1 + 0.2 and amounts near 2**53 ten-thousandths.
    frame = pd.DataFrame({
        "key": ["x", "x", "y", "y", "y"],
        "amount": pd.array(["0.1", "0.2", "900719925474.0993", "0.0001", "-0.0001"], dtype="currency"),
    })
    sums = frame.groupby("key")["amount"].sum()
    assert sums.dtype == pandas_ext.CurrencyDtype()
    assert sums.tolist() == [Currency("0.3"), Currency("900719925474.0993")]
    with pytest.raises(numrt.NumrtOverflowError):
        pd.Series(pd.array([Currency.from_raw(2**62)] * 2, dtype="currency")).sum()


def test_concat_take_and_pickle_keep_the_buffer(amounts):
    both = pd.concat([amounts, amounts])
    assert len(both) == 8 and both.sum() == Currency("7.4998")
    assert amounts.iloc[[3, 0]].tolist() == [Currency("-0.0001"), Currency("1.5")]
    assert amounts.reindex(["a", "z"]).isna().tolist() == [False, True]
    back = pickle.loads(pickle.dumps(amounts))
    assert back.dtype == amounts.dtype and back.index.tolist() == list("abcd")
    assert np.array_equal(back.array.raw, amounts.array.raw) and back.isna().tolist() == amounts.isna().tolist()
    big = pd.Series(pd.arrays.IntegerArray(np.zeros(1, np.int64), np.zeros(1, bool)))
    assert len(pickle.dumps(pd.Series(pandas_ext.CurrencyExtensionArray.from_raw(np.arange(100_000))))) < 1_000_000
    assert big.size == 1


def test_methods_take_a_series_and_give_one_with_its_index(rt, amounts):
    x = pd.Series([1.0, 4.0, 0.0], index=[10, 20, 30], name="x")
    roots = rt.sqrt(x)
    assert isinstance(roots, pd.Series) and roots.index.tolist() == [10, 20, 30] and roots.name == "x"
    assert roots.tolist() == [rt.sqrt(1.0), rt.sqrt(4.0), 0.0]
    doubled = rt.multiply(amounts, 2)
    assert doubled.dtype == pandas_ext.CurrencyDtype() and doubled.index.tolist() == list("abcd")
    assert doubled.isna().tolist() == [False, False, True, False]
    assert (amounts + amounts).tolist()[0] == Currency(3)
    assert (amounts < Currency(2)).tolist() == [True, False, pd.NA, True]
    assert rt.to_text(amounts).tolist() == [rt.to_text(Currency("1.5")), rt.to_text(Currency("2.25")), None,
                                            rt.to_text(Currency("-0.0001"))]
    result, errors = rt.log(x, errors="mask")
    assert errors.index.tolist() == [10, 20, 30] and errors.tolist() == [0, 0, 5]


def test_dates_of_any_unit_with_nat_and_nullable_columns(rt):
    stamps = pd.Series(pd.to_datetime(["2000-01-01 12:00", None]), name="when")
    assert stamps.dtype == np.dtype("datetime64[ns]")
    assert rt.date_to_number(stamps).tolist() == [36526.5, rt.date_to_number(None)]
    back = rt.number_to_date(pd.Series([36526.5]))
    assert back.tolist() == [pd.Timestamp("2000-01-01 12:00")]
    with pytest.raises(TypeError, match="zone"):
        rt.date_to_number(stamps.dt.tz_localize("UTC"))
    counts = pd.Series([1, None, 4], dtype="Int64")
    doubles = rt.convert(counts, float)  # a masked column in, a masked column out
    assert str(doubles.dtype) == "Float64" and doubles.tolist() == [1.0, pd.NA, 4.0]
    longs = rt.convert(pd.Series([1.5, None], dtype="Float64"), int)
    assert str(longs.dtype) == "Int32" and longs.tolist() == [2, pd.NA]
    assert rt.to_bool(pd.Series([1.5, None], dtype="Float64")).tolist() == [True, pd.NA]


def test_a_series_reaches_the_methods_before_the_pandas_layer_is_imported():
    # A fresh interpreter: the array layer asks the package for the layer
    # that reads pandas' containers, and the result is a Series again.
    import subprocess
    import sys

    script = (
        "import sys, numrt, pandas as pd\n"
        "rt = numrt.Runtime()\n"
        "s = pd.Series([1, None], index=['a', 'b'], dtype='Int64')\n"
        "r = rt.add(s, 1)\n"
        "p = rt.pmt(pd.Series([0.01], index=['x']), 360.0, 1000.0)\n"
        "print(type(r).__name__, r.index.tolist(), r.isna().tolist(), type(p).__name__, p.index.tolist())\n"
    )
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    assert run.stdout.split() == ["Series", "['a',", "'b']", "[False,", "True]", "Series", "['x']"]
