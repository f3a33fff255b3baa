"""One Runtime shared by threads: each call's result, errors, mask and coerced
elements are exactly what the same call gives on one thread, while the array
loops of other calls run without the interpreter lock beside it."""

import threading

import numpy as np
import pytest

import numrt
from numrt import Currency, CurrencyArray

N = 100_000
THREADS = 4
ROUNDS = 3


def outcome(call):
    """A call's result, or the error it raised, in a form that compares exactly."""
    try:
        value = call()
    except numrt.NumrtError as e:
        return ("raised", type(e), e.number, e.errors, e.index)
    if isinstance(value, (list, float)):
        return value
    parts = value if isinstance(value, tuple) else (value,)
    return tuple(p.raw.tobytes() if isinstance(p, CurrencyArray) else np.asarray(p).tobytes() for p in parts)


def jobs():
    ones = np.ones(N)
    some_zeros = np.ones(N)
    some_zeros[::997] = 0.0  # division by zero here and there
    big = CurrencyArray.from_raw(np.full(N, 2**62, np.int64))
    big.raw[::1009] = 10_000  # 1.0000: these do not overflow when tripled
    small = CurrencyArray(np.linspace(-50.0, 50.0, N))
    texts = np.array(["1.5", "x", "2.5e3", "", "-0.25", "1e999"] * (N // 6), dtype=object)
    return {
        "divide coerce": lambda rt: rt.divide(ones, some_zeros, errors="coerce"),
        "divide mask": lambda rt: rt.divide(ones, some_zeros, errors="mask"),
        "divide raise": lambda rt: rt.divide(ones, some_zeros),
        "multiply raise": lambda rt: rt.multiply(ones, ones),  # never fails
        "sqrt raise": lambda rt: rt.sqrt(ones),
        "currency multiply mask": lambda rt: rt.multiply(big, 3, errors="mask"),
        "currency multiply raise": lambda rt: rt.multiply(big, 3),
        "currency add raise": lambda rt: rt.add(small, small),  # never fails
        "parse coerce": lambda rt: rt.parse(texts, errors="coerce"),
        "parse mask": lambda rt: rt.parse(texts, result=Currency, errors="mask"),
        "scalar calls": lambda rt: [outcome(lambda: rt.divide(1.0, x)) for x in (2.0, 0.0, 1e-308) * 300],
    }


def run_together(targets):
    """Runs each target on its own thread, all started at once; their returns."""
    results = [None] * len(targets)
    failures = []
    start = threading.Barrier(len(targets))

    def work(k):
        try:
            start.wait()
            results[k] = targets[k]()
        except BaseException as e:  # noqa: B902 - reported below
            failures.append(e)

    threads = [threading.Thread(target=work, args=(k,)) for k in range(len(targets))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if failures:
        raise failures[0]
    return results


def test_threads_sharing_one_runtime_get_the_one_thread_results():
    table = jobs()
    names = sorted(table)
    alone = numrt.Runtime()
    expected = {name: outcome(lambda: table[name](alone)) for name in names}
    assert expected["divide raise"][:3] == ("raised", numrt.DivisionByZeroError, 11)
    assert expected["currency multiply raise"][:3] == ("raised", numrt.NumrtOverflowError, 6)

    shared = numrt.Runtime()

    def worker(k):
        # Each thread runs every job, starting at its own place in the list,
        # so different calls overlap.
        got = []
        for r in range(ROUNDS):
            for i in range(len(names)):
                name = names[(i + k * 3 + r) % len(names)]
                got.append((name, outcome(lambda: table[name](shared))))
        return got

    for got in run_together([lambda k=k: worker(k) for k in range(THREADS)]):
        for name, result in got:
            assert result == expected[name], name


def test_currency_operators_on_threads_use_each_threads_own_runtime():
    a = CurrencyArray.from_raw(np.arange(N, dtype=np.int64) * 10_000)
    overflowing = CurrencyArray.from_raw(np.full(N, 2**62, np.int64))
    expected_product = outcome(lambda: a * a)

    def multiply():
        return [outcome(lambda: a * a) for _ in range(ROUNDS)]

    def overflow():
        return [outcome(lambda: overflowing * 4) for _ in range(ROUNDS)]

    def parse():
        return [Currency("$1,234.5") for _ in range(2000)]

    runtimes = run_together([lambda: numrt.default_runtime()] * 2)
    assert runtimes[0] is not runtimes[1] and numrt.default_runtime() not in runtimes
    results = run_together([multiply, overflow, multiply, parse])
    assert results[0] == results[2] == [expected_product] * ROUNDS
    assert all(r[:4] == ("raised", numrt.NumrtOverflowError, 6, [6]) for r in results[1])
    assert set(results[3]) == {Currency("1234.5")}


def test_one_shared_generator_keeps_one_sequence():
    rt = numrt.Runtime()
    rt.seed_random(12345)
    draws = run_together([lambda: [rt.next_random().bits for _ in range(500)]] * THREADS)
    alone = numrt.Runtime()
    alone.seed_random(12345)
    assert sorted(sum(draws, [])) == sorted(alone.next_random().bits for _ in range(500 * THREADS))


def test_a_closed_runtime_waits_for_the_call_it_shares():
    rt = numrt.Runtime()
    values = np.linspace(1.0, 2.0, 2_000_000)

    def sqrt():
        try:
            return rt.sqrt(values)
        except ValueError:  # closed before it started
            return None

    results = run_together([sqrt, rt.close])
    assert rt.closed
    # The loop either ran to its end before the close or did not start.
    assert results[0] is None or np.array_equal(results[0], numrt.Runtime().sqrt(values))
    with pytest.raises(ValueError, match="closed"):
        rt.sqrt(values)
