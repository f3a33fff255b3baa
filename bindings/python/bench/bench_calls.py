"""What the Python package costs: each call against its anchor in the same
run (a bare Python call, the same decimal.Decimal operation, float(text),
repr(float)), and the array path against a Python loop over the same calls.
Prints one line per case: ns per call (or per element), the ratio to its
anchor and the target ratio; the best of several repeats."""

import sys
import timeit
from decimal import Decimal

import numpy as np

import numrt
from numrt import Currency, Single


def best_ns(statement, number, repeat=7, **names):
    timer = timeit.Timer(statement, globals=names)
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e9


def bare(a, b):
    return a


def main(scale: float = 1.0) -> None:
    rt = numrt.Runtime()
    numrt.default_runtime()
    n = int(200_000 * scale)
    c1, c2 = Currency("1.5"), Currency("2.25")
    d1, d2 = Decimal("1.5"), Decimal("2.25")
    names = {"rt": rt, "bare": bare, "c1": c1, "c2": c2, "d1": d1, "d2": d2, "Currency": Currency,
             "Decimal": Decimal, "s1": Single(1.5), "s2": Single(2.5), "third": 1.0 / 3}
    # (case, statement, anchor, anchor statement, target ratio or None)
    calls = [
        ("rt.add(1.5, 2.5)", "rt.add(1.5, 2.5)", "bare call f(a, b)", "bare(1.5, 2.5)", 3.0),
        ("rt.add(1, 2) (Long)", "rt.add(1, 2)", "bare call f(a, b)", "bare(1, 2)", None),
        ("Currency + Currency", "c1 + c2", "Decimal +", "d1 + d2", 1.5),
        ("Currency - Currency", "c1 - c2", "Decimal -", "d1 - d2", 1.5),
        ("Currency * Currency", "c1 * c2", "Decimal *", "d1 * d2", 1.5),
        ("Currency < Currency", "c1 < c2", "Decimal <", "d1 < d2", 1.5),
        ("Currency == Currency", "c1 == c2", "Decimal ==", "d1 == d2", 1.5),
        ("Currency(text)", "Currency('1234.5')", "Decimal(text)", "Decimal('1234.5')", 1.5),
        ("rt.parse(text)", "rt.parse('1234.5')", "float(text)", "float('1234.5')", 2.0),
        ("rt.to_text(x)", "rt.to_text(third)", "repr(float)", "repr(third)", 1.5),
        ("Single + Single", "s1 + s2", "bare call f(a, b)", "bare(1.5, 2.5)", None),
        ("rt.round(x, 2)", "rt.round(2.675, 2)", "bare call f(a, b)", "bare(1.5, 2.5)", None),
        ("rt.sqrt(x)", "rt.sqrt(2.0)", "bare call f(a, b)", "bare(1.5, 2.5)", None),
    ]
    rows = []
    for label, statement, anchor_label, anchor_statement, target in calls:
        # Interleaved, so that a change of the machine's load meets both.
        ns = best_ns(statement, n, **names)
        anchor = best_ns(anchor_statement, n, **names)
        rows.append((label, ns, f"{anchor_label} {anchor:.1f}", ns / anchor, target))

    size = int(100_000 * scale)
    values = np.linspace(0.5, 1000.0, size)
    as_list = values.tolist()
    for label, array_statement, loop_statement in [
        ("sqrt", "rt.sqrt(v)", "[rt.sqrt(x) for x in l]"),
        ("round to 2", "rt.round(v, 2)", "[rt.round(x, 2) for x in l]"),
        ("to_text", "rt.to_text(v)", "[rt.to_text(x) for x in l]"),
    ]:
        loop = best_ns(loop_statement, 1, repeat=3, rt=rt, l=as_list) / size
        array = best_ns(array_statement, 1, repeat=3, rt=rt, v=values) / size
        rows.append((f"{label}: array, per element", array, f"Python loop {loop:.1f}", array / loop, None))

    print(f"{'case':30} {'ns':>8}  {'anchor (ns)':28} {'ratio':>7} {'target':>7}")
    for label, ns, anchor, ratio, target in rows:
        verdict = "" if target is None else f"<={target:.1f}x " + ("ok" if ratio <= target else "MISS")
        print(f"{label:30} {ns:8.1f}  {anchor:28} {ratio:6.2f}x {verdict}")


if __name__ == "__main__":
    main(float(sys.argv[1]) if len(sys.argv) > 1 else 1.0)
