"""Runtime errors as exceptions: one class per number, each also the
matching built-in, the first error raised and the whole list carried."""

import pickle

import numpy as np
import pytest

import numrt
from numrt import Currency


@pytest.mark.parametrize(
    "call, cls, builtin, number",
    [
        (lambda rt: rt.divide(1, 0), numrt.DivisionByZeroError, ZeroDivisionError, 11),
        (lambda rt: rt.modulo(1, 0), numrt.DivisionByZeroError, ZeroDivisionError, 11),
        (lambda rt: rt.multiply(Currency("922337203685477"), 2), numrt.NumrtOverflowError, OverflowError, 6),
        (lambda rt: rt.to_text(float("inf")), numrt.NumrtOverflowError, OverflowError, 6),
        (lambda rt: rt.log(-1.0), numrt.InvalidArgumentError, ValueError, 5),
        (lambda rt: rt.parse("twelve"), numrt.TypeMismatchError, ValueError, 13),
    ],
)
def test_each_error_number_has_its_class(rt, call, cls, builtin, number):
    with pytest.raises(cls) as e:
        call(rt)
    assert isinstance(e.value, builtin) and isinstance(e.value, numrt.NumrtError)
    assert e.value.number == number and e.value.errors == [number] and e.value.index is None
    assert numrt.ERROR_CLASSES[number] is cls


def test_a_call_raising_several_errors_raises_the_first_and_carries_all(rt):
    # Each digit past the Currency range raises 6 again.
    with pytest.raises(numrt.NumrtOverflowError) as e:
        rt.parse("9" * 30, result=Currency)
    assert e.value.number == 6
    assert len(e.value.errors) > 1 and set(e.value.errors) == {6}
    assert f"{len(e.value.errors)} errors raised" in str(e.value)
    again = pickle.loads(pickle.dumps(e.value))
    assert (type(again), again.errors) == (numrt.NumrtOverflowError, e.value.errors)


def test_errors_do_not_leak_into_the_next_call(rt):
    with pytest.raises(ZeroDivisionError):
        rt.divide(1, 0)
    assert rt.divide(1, 2) == 0.5


def test_an_array_element_that_raises_names_its_index(rt):
    with pytest.raises(numrt.InvalidArgumentError) as e:
        rt.sqrt(np.array([[4.0, 1.0], [-1.0, 9.0]]))
    assert e.value.index == 2


def test_eval_raises_runtime_and_expression_errors(rt):
    with pytest.raises(numrt.DivisionByZeroError):
        rt.eval("1 / 0")
    with pytest.raises(numrt.ExpressionError) as e:
        rt.eval("3 +")
    assert isinstance(e.value, SyntaxError) and e.value.column > 0
    assert rt.eval("1 / 4") == 0.25


def test_wrong_python_types_are_type_errors(rt):
    for call in (lambda: rt.add("1", 2), lambda: rt.parse(12), lambda: rt.date_to_number(3.0)):
        with pytest.raises(TypeError):
            call()


def test_a_closed_runtime_refuses_calls():
    rt = numrt.Runtime()
    rt.close()
    assert rt.closed
    with pytest.raises(ValueError, match="closed"):
        rt.add(1, 2)
