"""The arithmetic operators of Single and Currency agree with Runtime.eval,
the numrt command's evaluator, on random operands of every type: the same
value bit for bit, or the same runtime errors.  Their comparisons follow
Python's rules (exact values); the host's comparisons are the Runtime
methods, which agree with eval."""

import operator
import struct
from fractions import Fraction

from hypothesis import given, settings, strategies as st

import numrt
from numrt import Currency, Single

LONGS = st.integers(-(2**31), 2**31 - 1)
DOUBLES = st.floats(allow_nan=True, allow_infinity=True, width=64) | st.sampled_from([0.5, -2.0, 1e300])
SINGLES = st.integers(0, 2**32 - 1).map(Single.from_bits) | st.sampled_from([Single(1.5), Single(-3)])
CURRENCIES = st.integers(-(2**63), 2**63 - 1).map(Currency.from_raw) | st.integers(-10**9, 10**9).map(
    lambda n: Currency.from_raw(n * 100))
NUMRT_VALUES = SINGLES | CURRENCIES
ANY_VALUE = LONGS | DOUBLES | NUMRT_VALUES

ARITHMETIC = [
    (operator.add, "+"), (operator.sub, "-"), (operator.mul, "*"), (operator.truediv, "/"),
    (operator.floordiv, "\\"), (operator.mod, "mod"), (operator.pow, "^"),
]
COMPARISONS = [
    (operator.eq, "=", "equal"), (operator.ne, "<>", "not_equal"), (operator.lt, "<", "less_than"),
    (operator.le, "<=", "less_or_equal"), (operator.gt, ">", "greater_than"),
    (operator.ge, ">=", "greater_or_equal"),
]


def literal(v) -> str:
    """The value as an exact literal of the command's grammar."""
    if isinstance(v, Single):
        return f"&h{v.bits:X}!"
    if isinstance(v, Currency):
        return f"&h{v.raw % 2**64:X}@"
    if isinstance(v, float):
        return f"&h{struct.unpack('<Q', struct.pack('<d', v))[0]:X}#"
    return f"&h{v % 2**32:X}"


def outcome(call):
    """(type, bits) of the value, or the errors raised."""
    try:
        v = call()
    except numrt.NumrtError as e:
        return ("errors", tuple(e.errors))
    if isinstance(v, Single):
        return (Single, v.bits)
    if isinstance(v, Currency):
        return (Currency, v.raw)
    if isinstance(v, float):
        return (float, struct.pack("<d", v))
    return (type(v), v)


def exact(v):
    """The exact value as a Fraction (None for a NaN)."""
    if isinstance(v, Currency):
        return Fraction(v.raw, 10000)
    f = float(v)
    return None if f != f else Fraction(f) if abs(f) != float("inf") else f


@settings(max_examples=400)
@given(st.sampled_from(ARITHMETIC), NUMRT_VALUES, ANY_VALUE, st.booleans())
def test_operators_agree_with_eval(op, numrt_value, other, numrt_on_left):
    function, symbol = op
    a, b = (numrt_value, other) if numrt_on_left else (other, numrt_value)
    rt = numrt.default_runtime()
    expression = f"{literal(a)} {symbol} {literal(b)}"
    assert outcome(lambda: function(a, b)) == outcome(lambda: rt.eval(expression)), expression


@settings(max_examples=400)
@given(st.sampled_from(COMPARISONS), NUMRT_VALUES, ANY_VALUE, st.booleans())
def test_comparisons_are_exact_and_the_runtimes_agree_with_eval(cmp, numrt_value, other, numrt_on_left):
    function, symbol, method = cmp
    a, b = (numrt_value, other) if numrt_on_left else (other, numrt_value)
    x, y = exact(a), exact(b)
    expected = function(x, y) if x is not None and y is not None else function is operator.ne
    assert function(a, b) is expected, (a, b)
    rt = numrt.default_runtime()
    expression = f"{literal(a)} {symbol} {literal(b)}"
    assert outcome(lambda: getattr(rt, method)(a, b)) == outcome(lambda: rt.eval(expression)), expression


@settings(max_examples=200)
@given(NUMRT_VALUES)
def test_negation_agrees_with_eval(x):
    rt = numrt.default_runtime()
    assert outcome(lambda: -x) == outcome(lambda: rt.eval(f"-({literal(x)})"))


@settings(max_examples=200)
@given(st.sampled_from(ARITHMETIC), ANY_VALUE, ANY_VALUE)
def test_runtime_methods_agree_with_eval(op, a, b):
    # The methods behind the operators, for every pair of types (Long with Long too).
    function, symbol = op
    rt = numrt.default_runtime()
    method = {"+": rt.add, "-": rt.subtract, "*": rt.multiply, "/": rt.divide, "\\": rt.int_divide,
              "mod": rt.modulo, "^": rt.power}[symbol]
    expression = f"{literal(a)} {symbol} {literal(b)}"
    assert outcome(lambda: method(a, b)) == outcome(lambda: rt.eval(expression)), expression
