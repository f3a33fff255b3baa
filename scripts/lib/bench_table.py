"""Turns a benchmark run into a table of ratios numrt / anchor.

Benchmarks are named BM_<group>_<who>[/<argument>]; <who> is "numrt" for
the library and anything else for an anchor.  Scaling groups (those with an
argument) also get a row per argument.
"""
import json
import sys


def main(path):
    with open(path) as f:
        run = json.load(f)
    times = {}
    for b in run["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b["name"]
        base, _, arg = name.partition("/")
        group, _, who = base[len("BM_"):].rpartition("_")
        if not group:
            continue
        times.setdefault((group, arg), {})[who] = b["cpu_time"]
    print(f"{'operation':<28} {'anchor':<12} {'numrt ns':>10} {'anchor ns':>10} {'ratio':>8}")
    for (group, arg), entries in times.items():
        ours = entries.get("numrt")
        label = group + (f"/{arg}" if arg else "")
        for who, t in entries.items():
            if who == "numrt" or ours is None:
                continue
            print(f"{label:<28} {who:<12} {ours:>10.1f} {t:>10.1f} {ours / t:>7.2f}x")
        if len(entries) == 1 and ours is not None:
            print(f"{label:<28} {'-':<12} {ours:>10.1f} {'':>10} {'':>8}")


if __name__ == "__main__":
    main(sys.argv[1])
