"""Turns a benchmark run into a table of ratios numrt / anchor.

Benchmarks are named BM_<group>_<who>[/<argument>]; <who> is "numrt" for
the library and anything else for an anchor.  Scaling groups (those with an
argument) get a row per argument, and their numrt time per unit of the
argument (per character, per decimal, per flow) shows how the cost grows.

With repetitions the medians are used; a single run is used as it stands.
A benchmark that failed (a slot that raised an error, for instance one not
built yet) is shown with its message instead of a time.  The targets the
library is held to are marked in the last column.
"""
import json
import sys

# (group, anchor): the highest ratio numrt / anchor that meets the target.
TARGETS = {
    ("Parse", "strtod"): 1.0,
    ("ToText", "snprintf"): 1.0,
    ("CurrencyMultiply", "int128"): 3.0,
    ("SerialToDate", "civil"): 3.0,
    ("Random", "minstd"): 2.0,
    ("Add", "direct"): 5.0,
}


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
    """(group, argument) -> {who: ns}, in the order the groups are registered."""
    order, anchors = {}, {}
    for b in run["benchmarks"]:
        group, who, arg = split(b.get("run_name", b["name"]))
        key = (b.get("family_index", 0), b.get("per_family_instance_index", 0))
        order[(group, arg)] = min(order.get((group, arg), key), key)
        anchors[(group, arg, who)] = key
    times, errors = {}, {}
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
        times.setdefault((group, arg), {})[who] = nanoseconds(b)
    # Anchors in the order they are registered.
    for (group, arg), entries in times.items():
        times[(group, arg)] = dict(
            sorted(entries.items(), key=lambda e: anchors.get((group, arg, e[0]), (0, 0))))
    return times, errors


def target_mark(group, who, ratio):
    limit = TARGETS.get((group, who))
    if limit is None:
        return ""
    return f"{'met' if ratio <= limit else 'MISSED'} (<= {limit:g}x)"


def main(path):
    with open(path) as f:
        run = json.load(f)
    times, errors = collect(run)
    first_per_unit = {}
    print(f"{'operation':<28} {'anchor':<12} {'numrt ns':>11} {'anchor ns':>11} {'ratio':>8}"
          f"  {'ns/unit':>8}  target")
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
        anchors = [(who, t) for who, t in entries.items() if who != "numrt"]
        for who, t in anchors:
            ratio = ours / t
            shown = f"{ratio:>7.2f}x" if ratio >= 0.01 else f"{ratio:>7.1e}x"
            mark = target_mark(group, who, ratio) or growth
            print(f"{label:<28} {who:<12} {ours:>11.1f} {t:>11.1f} {shown}"
                  f"  {per_unit:>8}  {mark}".rstrip())
        if not anchors:
            print(f"{label:<28} {'-':<12} {ours:>11.1f} {'':>11} {'':>8}  {per_unit:>8}"
                  f"  {growth}".rstrip())


if __name__ == "__main__":
    main(sys.argv[1])
