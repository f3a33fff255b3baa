"""Typical use of the package, written for `mypy --strict`: every type
below is what the stubs promise (assert_type fails the check otherwise),
and the file runs as it stands (test_typing.py runs both)."""

import datetime
import decimal
import math
from typing import Any, assert_type

import numpy as np
import numpy.typing as npt

import numrt
from numrt import Currency, Single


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
    assert_type(rt.sqrt(values), npt.NDArray[Any])
    assert_type(rt.to_text([1.5, 2.5]), npt.NDArray[Any])
    return np.asarray(rt.round(values, 1), dtype=np.float64)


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
        assert dates(rt) == 36526.5
    assert isinstance(numrt.__version__, str)


if __name__ == "__main__":
    main()
