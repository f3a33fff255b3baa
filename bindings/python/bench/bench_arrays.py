"""The array path against the same slot in a C++ loop through the function
table, per element, at 1e4, 1e6 and 1e7 elements; the peak extra memory of
a call at 1e7 against its output buffer; two runtimes on two threads against
one thread.

    taskset -c 4,5 python3 bindings/python/bench/bench_arrays.py [--quick]

The reference loop (slot_loop of the benchmark's own module _numrt_bench,
built here on first use into build/python-bench from the same sources as
numrt._numrt; the package users install has no such module) calls
the slot with the same TypeWord for each element of contiguous arrays of the
operand layouts, with the interpreter lock released; for text it makes each
host text from UTF-16 and releases each result inside the loop, as a host
calling the table would.  Each figure is the best of several interleaved
repeats (the machine is shared); --quick runs 1e4 and 1e6 only.
"""

from __future__ import annotations

import os
import subprocess
import sys
import threading
import time
import tracemalloc

import numpy as np

import numrt
from numrt import Currency, CurrencyArray, Single

SIZES = (10_000, 1_000_000, 10_000_000)
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))


def bench_module():
    """The reference loops' module, built (Release, as pip builds numrt._numrt)
    into build/python-bench for this interpreter."""
    import pybind11

    build = os.path.join(ROOT, "build", "python-bench")
    quiet = {"stdout": subprocess.DEVNULL}
    subprocess.check_call([
        "cmake", "-S", os.path.join(ROOT, "bindings", "python"), "-B", build,
        "-DCMAKE_BUILD_TYPE=Release", f"-DPython_EXECUTABLE={sys.executable}",
        f"-Dpybind11_DIR={pybind11.get_cmake_dir()}",
    ], **quiet)
    jobs = os.environ.get("NUMRT_JOBS", "4")
    subprocess.check_call(["cmake", "--build", build, "--target", "_numrt_bench", "-j", jobs], **quiet)
    sys.path.insert(0, build)
    import _numrt_bench

    return _numrt_bench


loops = bench_module()
# The module's own copies of the value types are not the package's: a result
# type reaches it by name.
TYPE_NAMES = {int: "Long", float: "Double", Single: "Single", Currency: "Currency"}


def by_name(kwargs):
    return {k: TYPE_NAMES.get(v, v) if isinstance(v, type) else v for k, v in kwargs.items()}


def timed(call):
    # The calling thread's processor time (the loops run on it), as the
    # reference loop counts its own; the result is freed after the clock
    # stops: its objects' release is the caller's, later.
    start = time.thread_time()
    result = call()
    took = time.thread_time() - start
    del result
    return took


class Case:
    def __init__(self, label, name, operands, kwargs=None, target=1.3):
        self.label, self.name, self.operands, self.kwargs = label, name, operands, kwargs or {}
        self.target = target

    def inputs(self, rt, n):
        """(values for the method, (array, kind) pairs for the reference)."""
        values, refs = [], []
        for make, kind in self.operands:
            array = make(rt, n)
            values.append(CurrencyArray.from_raw(array) if kind == "currency" else array)
            refs.append((array, kind))
        return values, refs

    def run(self, rt, n, repeats):
        values, refs = self.inputs(rt, n)
        method = getattr(rt, self.name)
        result = method(*values, **self.kwargs)
        like = result.raw if isinstance(result, CurrencyArray) else result
        # The reference releases its texts and dates; it writes numbers into
        # a new buffer each time, as the array path does.
        dtype = np.float64 if like.dtype == object else like.dtype
        del result
        (a, ak), (b, bk) = refs[0], (refs[1] if len(refs) > 1 else (None, ""))
        best_ref = best_array = float("inf")
        for _ in range(repeats):
            out = np.empty(like.shape, dtype)
            best_ref = min(best_ref, loops.slot_loop(rt, self.name, a, ak, b, bk, by_name(self.kwargs), out))
            del out
            best_array = min(best_array, timed(lambda: method(*values, **self.kwargs)))
        return best_ref / n * 1e9, best_array / n * 1e9


class AnnuityCase(Case):
    def run(self, rt, n, repeats):
        rate = np.linspace(0.001, 0.1, n)
        nper = np.full(n, 360.0)
        pv = np.full(n, 200_000.0)
        fv = np.zeros(n)
        flag = np.zeros(n, np.int32)
        best_ref = best_array = float("inf")
        for _ in range(repeats):
            out = np.empty(n)
            best_ref = min(best_ref, loops.annuity_loop(rt, self.name, (rate, nper, pv, fv, flag), out))
            del out
            best_array = min(best_array, timed(lambda: rt.pmt(rate, nper, pv)))
        return best_ref / n * 1e9, best_array / n * 1e9


def positive(rt, n):
    return np.linspace(0.5, 700.0, n)


def amounts(rt, n):
    return np.linspace(-1e6, 1e6, n).round(4).__mul__(10_000).astype(np.int64)


def serials(rt, n):
    return np.linspace(1.0, 2_958_000.0, n)


def texts(rt, n):
    return rt.to_text(np.linspace(-1e6, 1e6, n))


CASES = [
    Case("sqrt", "sqrt", [(positive, "double")]),
    Case("exp", "exp", [(positive, "double")]),
    Case("log", "log", [(positive, "double")]),
    Case("sin", "sin", [(positive, "double")]),
    Case("round(x, 2)", "round", [(positive, "double")], {"digits": 2}),
    Case("convert Double->Long", "convert", [(positive, "double")], {"to": int}),
    Case("convert Double->Currency", "convert", [(positive, "double")], {"to": Currency}),
    Case("abs, Currency", "abs", [(amounts, "currency")], target=1.5),
    Case("round, Currency", "round", [(amounts, "currency")], target=1.5),
    Case("Currency + Currency", "add", [(amounts, "currency"), (amounts, "currency")], target=1.5),
    Case("Double < Double", "less_than", [(positive, "double"), (serials, "double")]),
    Case("parse -> Double", "parse", [(texts, "text")], target=1.5),
    Case("parse -> Currency", "parse", [(texts, "text")], {"result": Currency}, target=1.5),
    Case("to_text", "to_text", [(positive, "double")], target=1.5),
    Case("number_to_date", "number_to_date", [(serials, "double")], target=1.5),
    AnnuityCase("pmt", "pmt", []),
]


def peak_memory(call):
    """The peak of traced memory (NumPy's buffers and Python objects) a call adds, and its result."""
    tracemalloc.start()
    base = tracemalloc.get_traced_memory()[0]
    result = call()
    peak = tracemalloc.get_traced_memory()[1] - base
    tracemalloc.stop()
    return peak, result


def memory_rows(rt, n):
    x = np.linspace(0.5, 700.0, n)
    rows = []
    for label, call, has_text in [
        ("sqrt", lambda: rt.sqrt(x), False),
        ("convert Double->Currency", lambda: rt.convert(x, Currency), False),
        ("to_text", lambda: rt.to_text(x), True),
    ]:
        peak, result = peak_memory(call)
        buffer = result.raw.nbytes if isinstance(result, CurrencyArray) else result.nbytes
        if has_text:
            buffer += sum(sys.getsizeof(s) for s in result.reshape(-1))
        rows.append((label, peak / buffer))
        del result
    return rows


def thread_speedup(n=1_000_000, repeats=5):
    """One thread's two calls against two threads' one each (wall time); how
    far the two threads' loops overlapped (the sum of their processor times
    over the wall time: 2.0 fully at once, 1.0 one after the other); and a
    call's processor time beside another over alone (1.0: the two runtimes
    share nothing that slows them)."""
    x = np.linspace(0.5, 700.0, n)
    runtimes = [numrt.Runtime(), numrt.Runtime()]
    best_one = best_two = float("inf")
    overlap = 0.0
    alone = beside = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        alone = min(alone, timed(lambda: runtimes[0].sqrt(x)))
        runtimes[0].sqrt(x)
        best_one = min(best_one, time.perf_counter() - start)
        spent = [0.0, 0.0]

        def work(k):
            begin = time.thread_time()
            runtimes[k].sqrt(x)
            spent[k] = time.thread_time() - begin

        threads = [threading.Thread(target=work, args=(k,)) for k in range(2)]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        wall = time.perf_counter() - start
        beside = min(beside, max(spent))
        if wall < best_two:
            best_two, overlap = wall, sum(spent) / wall
    return best_one / best_two, overlap, beside / alone


def main(quick: bool) -> None:
    rt = numrt.Runtime()
    sizes = SIZES[:2] if quick else SIZES
    repeats = {10_000: 30, 1_000_000: 5, 10_000_000: 2}
    header = "".join(f"{f'ref ns {n:.0e}':>12}{'array':>8}{'ratio':>7}" for n in sizes)
    # flat: the array path's largest cost per element over its smallest.
    print(f"{'case':26}{header}{'flat':>7}{'target':>8}")
    for case in CASES:
        cells, per_element = [], []
        for n in sizes:
            ref, array = case.run(rt, n, repeats[n])
            cells.append(f"{ref:12.1f}{array:8.1f}{array / ref:6.2f}x")
            per_element.append(array)
        flat = max(per_element) / min(per_element)
        print(f"{case.label:26}{''.join(cells)}{flat:6.2f}x{case.target:7.1f}x")
    n = sizes[-1]
    for label, ratio in memory_rows(rt, n):
        print(f"peak extra memory at {n:.0e}, {label}: {ratio:.2f}x the output buffer")
    speedup, overlap, slowdown = thread_speedup()
    print(f"two runtimes on two threads, sqrt of 1e6: {speedup:.2f}x one thread (wall); the loops overlapped "
          f"{overlap:.2f}x; a call's processor time beside the other {slowdown:.2f}x alone")


if __name__ == "__main__":
    main("--quick" in sys.argv[1:])
