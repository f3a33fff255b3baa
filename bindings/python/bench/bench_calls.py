"""What the Python package costs: a call through the binding against a bare
Python function call, and the array path against a Python loop over the
same calls.  Prints one line per case: ns per call (or per element) and the
ratio to its anchor; the best of several repeats."""

import sys
import timeit

import numpy as np

import numrt
from numrt import Currency, Single


def best_ns(statement, number, repeat=5, **names):
    timer = timeit.Timer(statement, globals=names)
    return min(timer.repeat(repeat=repeat, number=number)) / number * 1e9


def main(scale: float = 1.0) -> None:
    rt = numrt.Runtime()
    numrt.default_runtime()

    def bare(a, b):
        return a

    n = int(200_000 * scale)
    anchor = best_ns("bare(1.5, 2.5)", n, bare=bare)
    rows = [("bare Python call f(a, b)", anchor, None)]
    calls = [
        ("rt.add(1.5, 2.5)", "rt.add(x, y)", {"x": 1.5, "y": 2.5}),
        ("rt.add(1, 2) (Long)", "rt.add(x, y)", {"x": 1, "y": 2}),
        ("Single + Single", "x + y", {"x": Single(1.5), "y": Single(2.5)}),
        ("Currency * Currency", "x * y", {"x": Currency("1.5"), "y": Currency("2.25")}),
        ("rt.round(x, 2)", "rt.round(x, 2)", {"x": 2.675}),
        ("rt.sqrt(x)", "rt.sqrt(x)", {"x": 2.0}),
        ("rt.to_text(x)", "rt.to_text(x)", {"x": 1.0 / 3}),
        ("rt.parse(text)", "rt.parse(t)", {"t": "1,234.5"}),
    ]
    for label, statement, names in calls:
        ns = best_ns(statement, n, rt=rt, **names)
        rows.append((label, ns, ns / anchor))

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
        rows.append((f"{label}: Python loop, per element", loop, None))
        rows.append((f"{label}: array, per element", array, array / loop))

    print(f"{'case':42} {'ns':>9} {'ratio':>8}")
    for label, ns, ratio in rows:
        print(f"{label:42} {ns:9.1f} {'' if ratio is None else f'{ratio:7.2f}x':>8}")


if __name__ == "__main__":
    main(float(sys.argv[1]) if len(sys.argv) > 1 else 1.0)
