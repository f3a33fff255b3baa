"""One Runtime is one instance: its locale settings, its random generator,
its host objects."""

import pickle

import numpy as np
import pytest

import numrt
from numrt import Currency


def test_locale_settings_apply_from_the_next_call(rt):
    assert rt.render_number(1234.5) == "1,234.50"
    rt.decimal, rt.grouping = ",", "."
    assert rt.render_number(1234.5) == "1.234,50"
    assert rt.parse("1.234,5") == 1234.5
    rt.currency_symbol, rt.currency_digits = "\u20ac", 0
    assert rt.render_currency(Currency("1234.5")) == "\u20ac1.235"
    assert (rt.decimal, rt.grouping, rt.currency_symbol, rt.currency_digits) == (",", ".", "\u20ac", 0)
    with numrt.Runtime(decimal=",", grouping=" ") as other:
        assert other.render_number(1234.5) == "1 234,50"
        # The settings reach eval's evaluations too: the same instance.
        assert other.eval("RenderNumber(1234.5)") == "1 234,50"


def test_each_runtime_has_its_own_generator():
    with numrt.Runtime() as a, numrt.Runtime() as b:
        a.seed_random(7)
        b.seed_random(7)
        first = [a.next_random().bits for _ in range(5)]
        assert first == [b.next_random().bits for _ in range(5)]
        a.seed_random(7)
        # eval continues the same generator.
        assert a.eval("NextRandom()").bits == first[0]
        assert 0 <= float(a.next_random()) < 1


def test_released_host_objects_do_not_accumulate(rt):
    rt.render_number(1.0)
    alive = rt._live_host_objects()
    for i in range(2000):
        rt.to_text(i + 0.5)
        rt.parse("12.5")
        rt.number_to_date(float(i))
        rt.eval("#2000-01-01# + 1")
    assert rt._live_host_objects() == alive <= 2
    assert rt._host_faults() == []


def test_eval_gives_python_values_of_the_result_type(rt):
    import datetime

    cases = [
        ("3 + 0.5", 3.5),
        ("7 \\ 2", 3),
        ("1.5! + 1!", numrt.Single(2.5)),
        ("1.5@ * 2", Currency(3)),
        ("1 < 2", True),
        ('Text(1.5) as Text', "1.5"),
        ("#2000-01-01# + 1", datetime.datetime(2000, 1, 2)),
        ("#null#", None),
        ("#null# - 0", datetime.datetime(1899, 12, 30)),
        ("SeedRandom(1)", None),
    ]
    for expression, expected in cases:
        value = rt.eval(expression)
        assert type(value) is type(expected) and value == expected, expression


def test_the_package_docstring_examples_hold():
    import doctest

    failures, tried = doctest.testmod(numrt, verbose=False)
    assert tried >= 3 and failures == 0


def test_a_runtime_pickles_with_its_locale_and_generator():
    rt = numrt.Runtime(decimal=",", grouping=" ")
    rt.currency_digits = None  # the default again
    fresh = pickle.loads(pickle.dumps(rt))
    assert (fresh.decimal, fresh.grouping, fresh.currency_digits) == (",", " ", None)
    rt.seed_random(-1)
    rt.next_random()
    rt.eval("Rnd() + Rnd()")  # the expression engine's draws count too
    copy = pickle.loads(pickle.dumps(rt))
    assert [copy.next_random().bits for _ in range(5)] == [rt.next_random().bits for _ in range(5)]
    clocked = numrt.Runtime()
    clocked.next_random()  # seeds itself from the clock first
    assert pickle.loads(pickle.dumps(clocked)).next_random().bits == clocked.next_random().bits
    rt.close()
    with pytest.raises(ValueError, match="closed"):
        pickle.dumps(rt)


def test_the_seed_chosen_at_construction():
    # Unseeded runtimes seed from the millisecond tick at their first draw;
    # an int seeds as seed_random does; "fresh" takes the operating system's
    # random source, so two made at once draw different numbers.
    for seed in (7, np.int64(7)):
        with numrt.Runtime(seed=seed) as a, numrt.Runtime() as b:
            b.seed_random(7)
            assert [a.next_random().bits for _ in range(3)] == [b.next_random().bits for _ in range(3)]
    fresh = [numrt.Runtime(seed="fresh") for _ in range(8)]
    assert len({rt.next_random().bits for rt in fresh}) == 8
    # The copy of a fresh runtime continues its stream.
    twin = pickle.loads(pickle.dumps(fresh[0]))
    assert twin.next_random().bits == fresh[0].next_random().bits
    for seed, error in (("tick", ValueError), (1.5, TypeError), (True, TypeError), (2**31, numrt.NumrtOverflowError)):
        with pytest.raises(error):
            numrt.Runtime(seed=seed)


@pytest.mark.parametrize("symbol", ["EUR", "", "\U0001f4b0"])  # the last: two UTF-16 units
def test_a_currency_symbol_is_one_utf16_unit(rt, symbol):
    with pytest.raises(ValueError, match="one UTF-16 unit"):
        numrt.Runtime(currency_symbol=symbol)
    with pytest.raises(ValueError, match="one UTF-16 unit"):
        rt.currency_symbol = symbol
    assert rt.currency_symbol == "$" and rt.render_currency(Currency("1234.5")) == "$1,234.50"
    rt.currency_symbol = "\u00a3"
    assert rt.render_currency(Currency("1234.5")) == "\u00a31,234.50"


@pytest.mark.parametrize("name", ["decimal", "grouping"])
@pytest.mark.parametrize("text", [",,", "", "\U0001f4b0"])  # the last: two UTF-16 units
def test_a_separator_is_one_utf16_unit(rt, name, text):
    # The library would use the first unit, or its default for an empty text.
    with pytest.raises(ValueError, match=f"the {name} separator is one UTF-16 unit"):
        numrt.Runtime(**{name: text})
    with pytest.raises(ValueError, match="one UTF-16 unit"):
        setattr(rt, name, text)
    assert (rt.decimal, rt.grouping) == (".", ",") and rt.render_number(1234.5) == "1,234.50"


def test_currency_digits_set_back_to_none_give_the_default(rt):
    # The library keeps the digits it read last when the locale reports
    # nothing: None must not leave the one digit in place.
    rt.currency_digits = 1
    assert rt.render_currency(Currency("1")) == "$1.0"
    rt.currency_digits = None
    assert rt.currency_digits is None
    assert rt.render_currency(Currency("1")) == "$1.00"
    assert pickle.loads(pickle.dumps(rt)).currency_digits is None
