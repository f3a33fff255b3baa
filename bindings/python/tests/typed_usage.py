"""Typical use of the package, written for `mypy --strict`: every type
below is what the stubs promise (assert_type fails the check otherwise),
and the file runs as it stands (test_typing.py runs both).  pandas ships no
types, so its objects are Any here, and so is what a method gives for one."""

import datetime
import decimal
import math
from typing import Any, Tuple, Union, assert_type

import numpy as np
import numpy.typing as npt

import pandas as pd  # type: ignore[import]

import numrt
from numrt import Currency, CurrencyArray, Single

Floats = npt.NDArray[Any]
Errors = npt.NDArray[np.int32]


def money(rt: numrt.Runtime) -> decimal.Decimal:
    price = Currency("19.99")
    quantity = 3
    total = price * quantity + Currency("0.50")
    assert_type(total, Currency)
    assert_type(total - 1.25, Currency)
    assert_type(price * 1.5, float)
    assert_type(round(total, 2), Currency)
    assert_type(round(total), int)
    assert_type(math.floor(total), int)
    assert_type(total < decimal.Decimal("100"), bool)
    assert_type(rt.render_currency(total), str)
    assert_type(rt.parse("1,234.5", result=Currency), Currency)
    assert_type(rt.round(total, 1), Currency)
    return total.to_decimal()


def numbers(rt: numrt.Runtime) -> float:
    s = Single(0.1) + Single(0.2)
    assert_type(s, Single)
    assert_type(s * 2, float)
    assert_type(s + Currency(1), Currency)
    assert_type(rt.add(1.5, 2.5), float)
    assert_type(rt.add(1, 2), int)
    assert_type(rt.add(Currency(1), 2.5), Currency)
    assert_type(rt.divide(1, 2), float)
    assert_type(rt.add(1, 2, result=Single), Single)
    assert_type(rt.convert(0.1, "Currency"), Currency)
    assert_type(rt.sqrt(2.0), float)
    assert_type(rt.to_text(1 / 3), str)
    assert_type(rt.equal(s, 0.3), bool)
    assert_type(rt.next_random(), Single)
    return rt.pmt(0.05 / 12, 360, 200000)


def arrays(rt: numrt.Runtime) -> npt.NDArray[np.float64]:
    values = np.linspace(0.5, 2.5, 5)
    assert_type(rt.sqrt(values), Floats)
    assert_type(rt.sqrt(values, errors="coerce"), Floats)
    assert_type(rt.to_text([1.5, 2.5]), Floats)
    assert_type(rt.add(values, 1), Floats)
    assert_type(rt.add(values, values, result=Single), Floats)
    assert_type(rt.less_than(1.0, values), Floats)
    assert_type(rt.parse(["1.5", None], result=float), Floats)
    quotient, errors = rt.divide(values, np.array([1.0, 0.0, 2.0, 0.0, 1.0]), errors="mask")
    assert_type(quotient, Floats)
    assert_type(errors, Errors)
    assert errors.tolist() == [0, 11, 0, 11, 0]
    buffer = np.empty(5)
    assert_type(rt.round(values, 2, out=buffer), Floats)
    return np.asarray(rt.round(values, 1), dtype=np.float64)


def amounts(rt: numrt.Runtime) -> CurrencyArray:
    prices = CurrencyArray(["19.99", "5.25", "0.10"])
    assert_type(rt.multiply(prices, 3), CurrencyArray)
    assert_type(rt.multiply(prices, 1.5), Floats)
    assert_type(rt.add(np.array([1.0, 2.0, 3.0]), Currency("0.5")), CurrencyArray)
    assert_type(rt.add([Currency(1), Currency(2)], 1), CurrencyArray)
    assert_type(rt.convert(np.array([0.1, 0.2]), Currency), CurrencyArray)
    assert_type(rt.round(prices, 1), CurrencyArray)
    assert_type(rt.negate(prices), CurrencyArray)
    assert_type(rt.divide(prices, 2), Floats)
    assert_type(rt.render_currency(prices), Floats)
    rounded, errors = rt.round(prices, 1, errors="mask")
    assert_type(rounded, CurrencyArray)
    assert_type(errors, Errors)
    assert_type(prices * 3, CurrencyArray)
    assert_type(prices * 1.5, npt.NDArray[np.float64])
    assert_type(prices + prices, CurrencyArray)
    assert_type(prices < Currency(1), npt.NDArray[np.bool_])
    assert_type(-prices, CurrencyArray)
    assert_type(prices[0], Currency)
    assert_type(prices[1:], CurrencyArray)
    assert_type(prices.sum(), Currency)
    assert_type(prices.raw, npt.NDArray[np.int64])
    return rt.multiply(prices, 2)


def table(rt: numrt.Runtime) -> Any:
    frame = pd.DataFrame({"amount": ["1.10", "2.25", None], "rate": [0.01, 0.02, 0.03]})
    amount = rt.parse(frame["amount"], result=Currency)
    assert_type(amount, Any)
    payment = rt.pmt(frame["rate"], 12, 1000.0)
    assert_type(payment, Any)
    return payment


def finance(rt: numrt.Runtime) -> Floats:
    rates = np.array([0.01, 0.02, 0.03])
    assert_type(rt.pmt(0.01, 12, 1000.0), float)
    assert_type(rt.pmt(rates, 12, 1000.0), Floats)
    assert_type(rt.fv(rates / 12, 360, -500.0, errors="coerce"), Floats)
    payments, errors = rt.pmt(rates, 0, 1000.0, errors="mask")
    assert_type(payments, Floats)
    assert_type(errors, Errors)
    assert_type(rt.npv(0.1, [-100.0, 60.0, 60.0]), float)
    assert_type(rt.irr([[-100.0, 60.0, 60.0], [-100.0, 30.0, 90.0]]), Floats)
    assert_type(rt.npv(0.1, np.array([-100.0, 60.0, 60.0])), Union[float, Floats])
    assert_type(rt.sln(CurrencyArray(["1000", "2000"]), 100, 10), Floats)
    return rt.pmt(rates / 12, 360, CurrencyArray(["200000", "150000", "90000"]))


def dates(rt: numrt.Runtime) -> float:
    noon = datetime.datetime(2000, 1, 1, 12)
    assert_type(rt.add_to_date(noon, 1), datetime.datetime | None)
    assert_type(rt.subtract_from_date(noon, datetime.datetime(1999, 12, 31)), float)
    return rt.date_to_number(noon)


def main() -> None:
    with numrt.Runtime() as rt:
        assert money(rt) == decimal.Decimal("60.4700")
        assert numbers(rt) < 0
        assert arrays(rt).shape == (5,)
        assert amounts(rt).astype(str).tolist() == ["39.9800", "10.5000", "0.2000"]
        assert table(rt).index.tolist() == [0, 1, 2]
        assert finance(rt).shape == (3,)
        assert dates(rt) == 36526.5
    assert isinstance(numrt.__version__, str)
    pair: Tuple[Floats, Errors] = numrt.Runtime().sqrt(np.array([-1.0]), errors="mask")
    assert pair[1].tolist() == [5]


if __name__ == "__main__":
    main()
