"""Python numbers at the edges of what the library takes: the Long range and
its neighbours, and every NumPy scalar type, each as the library type it
becomes.

Each value goes through three calls whose results show both the type the
binding made of it and its value: ``add(x, 0)`` keeps a Long a Long (int)
and gives a Double (float) for the floating types, ``negate(x)`` computes
in the operand's own type (a Single stays a Single, a Long goes through its
Double), and ``convert(x, float)`` is the value, exactly.
"""

import numpy as np
import pytest

import numrt

INT32_MIN = -(2**31)
INT32_MAX = 2**31 - 1

LONG = (int, float)  # add(x, 0), negate(x)
SINGLE = (float, numrt.Single)
DOUBLE = (float, float)
OVERFLOW = numrt.NumrtOverflowError


def _long_edges(make):
    """The Long range's two ends, their neighbours inside and outside."""
    return [
        (make(INT32_MIN - 1), OVERFLOW, None),
        (make(INT32_MIN), LONG, INT32_MIN),
        (make(INT32_MIN + 1), LONG, INT32_MIN + 1),
        (make(INT32_MAX - 1), LONG, INT32_MAX - 1),
        (make(INT32_MAX), LONG, INT32_MAX),
        (make(INT32_MAX + 1), OVERFLOW, None),
    ]


CASES = [
    # Python int: the Long range, and ints beyond 64 bits.
    *_long_edges(int),
    (2**63, OVERFLOW, None),
    (-(2**63) - 1, OVERFLOW, None),
    (0, LONG, 0),
    # The same edges as NumPy 64-bit integers.
    *_long_edges(np.int64),
    # bool is the host's truth value: True is -1.
    (True, LONG, -1),
    (False, LONG, 0),
    (np.bool_(True), LONG, -1),
    (np.bool_(False), LONG, 0),
    # Every NumPy integer type, at its own ends where they fall in the Long
    # range, and past the Long range where they reach beyond it.
    (np.int8(-128), LONG, -128),
    (np.int8(127), LONG, 127),
    (np.uint8(255), LONG, 255),
    (np.int16(-32768), LONG, -32768),
    (np.uint16(65535), LONG, 65535),
    (np.int32(INT32_MIN), LONG, INT32_MIN),
    (np.int32(INT32_MAX), LONG, INT32_MAX),
    (np.uint32(INT32_MAX), LONG, INT32_MAX),
    (np.uint32(INT32_MAX + 1), OVERFLOW, None),
    (np.uint64(2**64 - 1), OVERFLOW, None),
    # The floating types: float32 is a Single, float64 a Double.
    (np.float32(0.1), SINGLE, float(np.float32(0.1))),
    (np.float32(-3.5), SINGLE, -3.5),
    (np.float64(0.1), DOUBLE, 0.1),
    (0.1, DOUBLE, 0.1),
    # A width the library has no type for.
    (np.float16(1.5), TypeError, None),
]


@pytest.mark.parametrize(
    "value, expected, number", CASES, ids=[f"{type(c[0]).__name__}({c[0]!r})" for c in CASES]
)
def test_each_number_becomes_its_library_type(rt, value, expected, number):
    if isinstance(expected, type) and issubclass(expected, Exception):
        with pytest.raises(expected):
            rt.add(value, 0)
        return
    assert (type(rt.add(value, 0)), type(rt.negate(value))) == expected
    assert rt.convert(value, float) == float(number)
