"""Turns a benchmark run into a table of ratios numrt / anchor.

Benchmarks are named BM_<group>_<who>[/<argument>]; <who> is "numrt" for
the library and anything else for an anchor.  Scaling groups (those with an
argument) get a row per argument, and their numrt time per unit of the
argument (per character, per decimal, per flow) shows how the cost grows.

The bound column (bench/bound_bench.cpp) is the fastest the routine's own
steps can run here: the adds, multiplies and divides on their critical
path (counters of the group's "chain" benchmark, counted on the numrt
benchmark's arguments) times the latencies the Latency chains measured in
the same run, plus the time of the host calls the steps oblige (the
group's "hostcalls" benchmark) where there are any.  For a scaling group
it is per unit, beside ns/unit.

With repetitions the medians are used; a single run is used as it stands.
A benchmark that failed (a slot that raised an error, for instance one not
built yet) is shown with its message instead of a time.  The targets the
library is held to are marked in the last column.
"""
import json
import sys

# (group, anchor): the highest ratio numrt / anchor that meets the target.
# An argument limit applies the target to the rows up to that argument only.
TARGETS = {
    ("Parse", "strtod"): (1.0, 17),
    ("ParseExponent", "strtod"): (1.0, None),
    ("ToText", "snprintf"): (0.5, None),
    ("CurrencyMultiply", "int128"): (1.1, None),
    ("SerialToDate", "civil"): (1.3, None),
    # With the date creation the slot obliges: the fair anchor of its steps.
    ("SerialToDate", "civilcreate"): (1.3, None),
    ("Random", "minstd"): (2.0, None),
    ("Add", "direct"): (5.0, None),
}

# group -> (the highest ratio numrt / bound that meets the target, the
# arguments it applies to, or None for all).
BOUND_TARGETS = {
    "Parse": (1.3, None),
    "ParseExponent": (1.3, None),
    "ToText": (1.5, None),
    "FixedDigits": (1.5, {"2", "10"}),
    "InternalRateOfReturn": (1.2, None),
    "Log": (1.1, None),
    "Exp": (1.1, None),
    "Atan": (1.1, None),
}

# Groups whose bound is per unit of the argument (per flow), compared with
# ns/unit; the others' bound is per call.
BOUND_PER_UNIT = {"InternalRateOfReturn"}

# Benchmarks that are no anchors: the operation counts of a group.
NOT_ANCHORS = {"chain"}
LATENCY_OPS = ("add", "mul", "div", "call")
CHAIN_LENGTH = 1024


# Scaling groups whose cost must grow linearly: their time per unit of the
# argument may not grow by more than half over the range measured.
LINEAR = {"InternalRateOfReturn", "NetPresentValue"}


def split(name):
    base, _, arg = name.partition("/")
    # Aggregates carry a suffix after the argument ("/9_median").
    arg = arg.split("_")[0] if arg else ""
    base = base.split("_median")[0].split("_mean")[0]
    group, _, who = base[len("BM_"):].rpartition("_")
    return group, who, arg


NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def nanoseconds(b):
    return b["cpu_time"] * NS_PER_UNIT[b.get("time_unit", "ns")]


def collect(run):
    """(group, argument) -> {who: ns}, in the order the groups are registered,
    and (group, argument) -> the chain counters."""
    order, anchors = {}, {}
    for b in run["benchmarks"]:
        group, who, arg = split(b.get("run_name", b["name"]))
        key = (b.get("family_index", 0), b.get("per_family_instance_index", 0))
        order[(group, arg)] = min(order.get((group, arg), key), key)
        anchors[(group, arg, who)] = key
    times, errors, counts = {}, {}, {}
    for k in sorted(order, key=order.get):
        times[k] = {}
    has_median = any(b.get("aggregate_name") == "median" for b in run["benchmarks"])
    for b in run["benchmarks"]:
        if b.get("error_occurred"):
            group, who, arg = split(b.get("run_name", b["name"]))
            errors.setdefault((group, arg), {})[who] = b.get("error_message", "failed")
            continue
        if has_median:
            if b.get("aggregate_name") != "median":
                continue
        elif b.get("run_type") == "aggregate":
            continue
        group, who, arg = split(b.get("run_name", b["name"]))
        if not group:
            continue
        if who in NOT_ANCHORS:
            counts[(group, arg)] = {k: b.get(k, 0.0) for k in ("adds", "muls", "divs")}
            continue
        times.setdefault((group, arg), {})[who] = nanoseconds(b)
    # Anchors in the order they are registered.
    for (group, arg), entries in times.items():
        times[(group, arg)] = dict(
            sorted(entries.items(), key=lambda e: anchors.get((group, arg, e[0]), (0, 0))))
    return times, errors, counts


def applies(arg, limit):
    if limit is None:
        return True
    if isinstance(limit, set):
        return arg in limit
    return arg.isdigit() and int(arg) <= limit


def target_mark(group, who, arg, ratio):
    limit, args = TARGETS.get((group, who), (None, None))
    if limit is None or not applies(arg, args):
        return ""
    return f"{'met' if ratio <= limit else 'MISSED'} (<= {limit:g}x)"


def latencies(times):
    """op -> ns per operation of the dependent chains, when measured."""
    out = {}
    for op in LATENCY_OPS:
        t = times.get(("Latency", ""), {}).get(op)
        if t is not None:
            out[op] = t / CHAIN_LENGTH
    return out


def bound_of(group, arg, entries, counts, lat):
    """The bound in ns (per unit for a scaling group), or None."""
    c = counts.get((group, arg))
    if c is None or not all(op in lat for op in ("add", "mul", "div")):
        return None
    chain = c["adds"] * lat["add"] + c["muls"] * lat["mul"] + c["divs"] * lat["div"]
    return chain + entries.get("hostcalls", 0.0)


def noise(run):
    """The spread of the repetitions, (max - min) / median of each
    benchmark's CPU times: the median spread and the widest, with its name."""
    reps = {}
    for b in run["benchmarks"]:
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            reps.setdefault(b.get("run_name", b["name"]), []).append(nanoseconds(b))
    spreads = []
    for name, ts in reps.items():
        if len(ts) > 1:
            ts = sorted(ts)
            spreads.append(((ts[-1] - ts[0]) / ts[len(ts) // 2], name))
    if not spreads:
        return None
    spreads.sort()
    return spreads[len(spreads) // 2][0], spreads[-1]


def main(path):
    with open(path) as f:
        run = json.load(f)
    times, errors, counts = collect(run)
    lat = latencies(times)
    if lat:
        shown = ", ".join(f"{op} {ns:.3f}" for op, ns in lat.items())
        print(f"dependent-chain latencies (ns per operation): {shown}")
    first_per_unit = {}
    print(f"{'operation':<28} {'anchor':<12} {'numrt ns':>11} {'anchor ns':>11} {'ratio':>8}"
          f"  {'ns/unit':>8}  {'bound ns':>9} {'/bound':>7}  target")
    for (group, arg), entries in times.items():
        label = group + (f"/{arg}" if arg else "")
        failed = errors.get((group, arg), {})
        if "numrt" in failed:
            print(f"{label:<28} {'-':<12} {'failed: ' + failed['numrt']}")
            continue
        ours = entries.get("numrt")
        if ours is None:
            continue
        per_unit, growth = "", ""
        if arg.isdigit() and int(arg) > 0:
            unit = ours / int(arg)
            per_unit = f"{unit:>8.2f}"
            if group in LINEAR:
                first_arg, first = first_per_unit.setdefault(group, (arg, unit))
                g = unit / first
                growth = (f"{'met' if g <= 1.5 else 'MISSED'} (linear: ns/unit "
                          f"{g:.2f}x of /{first_arg})")
        bound = bound_of(group, arg, entries, counts, lat)
        bound_cells, bound_mark = f"{'':>9} {'':>7}", ""
        if bound is not None:
            measured = ours / int(arg) if group in BOUND_PER_UNIT else ours
            over = measured / bound
            bound_cells = f"{bound:>9.2f} {over:>6.2f}x"
            limit, args = BOUND_TARGETS.get(group, (None, None))
            if limit is not None and applies(arg, args):
                bound_mark = f"{'met' if over <= limit else 'MISSED'} (<= {limit:g}x bound)"
        anchors = [(who, t) for who, t in entries.items() if who != "numrt"]
        for n, (who, t) in enumerate(anchors):
            ratio = ours / t
            shown = f"{ratio:>7.2f}x" if ratio >= 0.01 else f"{ratio:>7.1e}x"
            marks = [m for m in (target_mark(group, who, arg, ratio) or growth,
                                 bound_mark if n == 0 else "") if m]
            cells = bound_cells if n == 0 else f"{'':>9} {'':>7}"
            print(f"{label:<28} {who:<12} {ours:>11.1f} {t:>11.1f} {shown}"
                  f"  {per_unit:>8}  {cells}  {'; '.join(marks)}".rstrip())
        if not anchors:
            marks = "; ".join(m for m in (growth, bound_mark) if m)
            print(f"{label:<28} {'-':<12} {ours:>11.1f} {'':>11} {'':>8}  {per_unit:>8}"
                  f"  {bound_cells}  {marks}".rstrip())

    spread = noise(run)
    if spread is not None:
        median, (widest, name) = spread
        print(f"noise: repetitions spread (max - min) / median by {median:.0%} in the median "
              f"benchmark, {widest:.0%} at most ({name})")


if __name__ == "__main__":
    main(sys.argv[1])
