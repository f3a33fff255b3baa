"""The Dask job of docs/dask.md at 1, 2 and 4 worker processes: amount
texts to Currency, rounded to 2 decimals, a payment per row.  The input is
persisted on the workers first, so that the time is the job's; prints the
best of three runs and the speed-up against one worker.  Give it five
cores: the first runs this process (the client and the scheduler), each
worker is pinned to one of the other four:

    taskset -c 2,6,8,11,12 build/python-venv/bin/python bindings/python/bench/bench_dask.py [rows]
"""

import os
import sys
import time

import numpy as np
import pandas as pd
import cloudpickle
import dask.dataframe as dd
import distributed

import numrt
from numrt import Currency

cloudpickle.register_pickle_by_value(sys.modules[__name__])


def table(rows: int) -> pd.DataFrame:
    g = np.random.default_rng(27)
    cents = g.integers(-10**9, 10**9, rows)
    amounts = np.char.add(np.char.add((cents // 100).astype(str), "."),
                          np.char.zfill((np.abs(cents) % 100).astype(str), 2))
    return pd.DataFrame({"amount": pd.Series(amounts.astype(object), dtype=object),
                         "rate": g.uniform(0.001, 0.2, rows)})


def job(part: pd.DataFrame, run: int = 0) -> pd.DataFrame:
    # run: a new key for each repeat, so that no repeat reuses another's results.
    rt = numrt.local_runtime()
    amounts = rt.round(rt.parse(part["amount"].to_numpy(dtype=object), result=Currency), 2)
    payments = rt.pmt(part["rate"].to_numpy() / 12, 360, amounts)
    return pd.DataFrame({"raw": amounts.raw, "payment": payments}, index=part.index)


META = pd.DataFrame({"raw": pd.Series(dtype=np.int64), "payment": pd.Series(dtype=np.float64)})


def pin(core: int) -> None:
    os.sched_setaffinity(0, {core})


def run(data: pd.DataFrame, workers: int, cores: list) -> float:
    os.sched_setaffinity(0, cores)
    with distributed.LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address="127.0.0.1:0",
                                  worker_dashboard_address="127.0.0.1:0",
                                  silence_logs=50) as cluster, distributed.Client(cluster) as client:
        for i, address in enumerate(sorted(client.scheduler_info()["workers"])):
            client.run(pin, cores[1 + i % (len(cores) - 1)], workers=[address])
        pin(cores[0])
        frame = client.persist(dd.from_pandas(data, npartitions=32))
        distributed.wait(frame)
        best = float("inf")
        before = sum(client.run(time.process_time).values())
        for run in range(3):
            start = time.perf_counter()
            frame.map_partitions(job, run, meta=META)["payment"].sum().compute()
            best = min(best, time.perf_counter() - start)
        # The workers' processor time per run: the work itself, which does
        # not grow with the workers when nothing but waiting for a core does.
        work = (sum(client.run(time.process_time).values()) - before) / 3
        return best, work


def main() -> None:
    rows = int(sys.argv[1]) if len(sys.argv) > 1 else 3_000_000
    data = table(rows)
    cores = sorted(os.sched_getaffinity(0))
    print(f"{rows} rows, 32 partitions; client and scheduler on core {cores[0]}, workers on "
          f"{cores[1:]}; load: {os.getloadavg()}")
    one = None
    for workers in (1, 2, 4):
        seconds, work = run(data, workers, cores)
        one = one or seconds
        speedup = one / seconds
        print(f"{workers} worker(s): {seconds:6.2f} s  speed-up {speedup:4.2f}x"
              f"  ({speedup / workers:4.2f} of linear); workers' processor time {work:5.2f} s a run,"
              f" busy {work / (seconds * workers):4.2f} of their wall time")


if __name__ == "__main__":
    main()
