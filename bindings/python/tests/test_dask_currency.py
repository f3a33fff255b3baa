"""The currency dtype in a Dask DataFrame on two worker processes: the
column keeps its dtype through from_pandas, the operators, sum, groupby sums
and compute, and the other operations a pandas user reaches for give bit for
bit what pandas gives in this process; and a job whose worker is killed
mid-task completes on the survivor with the same bits."""

import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import numrt
from numrt import Currency

distributed = pytest.importorskip("distributed", reason="Dask is not installed (Debian: python3-distributed)")
dd = pytest.importorskip("dask.dataframe", reason="Dask is not installed (Debian: python3-dask)")
pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
import cloudpickle  # noqa: E402  (a dependency of distributed)
import numrt.pandas_ext  # noqa: E402

# The workers cannot import this file: its functions travel by value.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

ROWS = 4_000
PARTITIONS = 4
WAIT = 60.0  # seconds: the longest any step below waits for another process


def table() -> "pd.DataFrame":
    """Amounts over the whole Currency range's useful part (and a few NA), a
    group key and a float column."""
    g = np.random.default_rng(34)
    raw = g.integers(-10**15, 10**15, ROWS)
    mask = np.zeros(ROWS, bool)
    mask[g.integers(0, ROWS, 40)] = True
    return pd.DataFrame({
        "key": g.integers(0, 7, ROWS),
        "amt": pd.Series(numrt.pandas_ext.CurrencyExtensionArray(raw, mask)),
        "x": g.uniform(0.0, 1e6, ROWS),
    })


def same_currency(got, expected) -> None:
    """Two currency Series alike: dtype, index, raw counts and NA mask."""
    assert got.dtype == expected.dtype == "currency"
    assert list(got.index) == list(expected.index)
    assert np.array_equal(got.array.raw, expected.array.raw)
    assert np.array_equal(got.isna().to_numpy(), expected.isna().to_numpy())


def result(client, collection):
    return client.compute(collection).result(timeout=WAIT)


def test_a_currency_column_keeps_its_dtype_and_bits_on_the_cluster(dask_client):
    data = table()
    frame = dd.from_pandas(data, npartitions=PARTITIONS)
    assert frame.dtypes["amt"] == "currency"
    assert frame._meta_nonempty["amt"].dtype == "currency"
    same_currency(result(dask_client, frame)["amt"], data["amt"])

    total = frame["amt"].sum()
    assert isinstance(total._meta, Currency)
    assert result(dask_client, total).raw == data["amt"].sum().raw

    by_key = frame.groupby("key")["amt"].sum()
    assert by_key.dtype == "currency"
    same_currency(result(dask_client, by_key).sort_index(), data.groupby("key")["amt"].sum())

    sums = result(dask_client, frame.groupby("key").sum()).sort_index()
    expected = data.groupby("key").sum()
    same_currency(sums["amt"], expected["amt"])


# The operators on a currency column: Dask's result type (from the dtype's
# stand-in) and the computed column are the dtype, with pandas' raw counts.
OPERATIONS = {
    "times 3": lambda f: f["amt"] * 3,
    "3 times": lambda f: 3 * f["amt"],
    "plus itself": lambda f: f["amt"] + f["amt"],
    "minus a Currency": lambda f: f["amt"] - Currency("0.5"),
    "negated": lambda f: -f["amt"],
    "absolute": lambda f: abs(f["amt"]),
}


@pytest.mark.parametrize("name", list(OPERATIONS))
def test_arithmetic_on_the_cluster_keeps_the_dtype_and_pandas_bits(dask_client, name):
    operation = OPERATIONS[name]
    data = table()
    lazy = operation(dd.from_pandas(data, npartitions=PARTITIONS))
    assert lazy.dtype == "currency"
    same_currency(result(dask_client, lazy), operation(data))


# What else a pandas user reaches for, as pandas gives it.
REDUCTIONS = {
    "cumsum": lambda f: f["amt"].cumsum(),
    "min": lambda f: f["amt"].min(),
    "max": lambda f: f["amt"].max(),
    "count": lambda f: f["amt"].count(),
    "value_counts": lambda f: f["amt"].value_counts(),
    "round": lambda f: f["amt"].round(2),
    "fillna": lambda f: f["amt"].fillna(Currency(0)),
    "where": lambda f: f["amt"].where(f["key"] > 2),
    "compare": lambda f: f["amt"] > Currency(0),
    "groupby agg": lambda f: f.groupby("key")["amt"].agg(["sum", "min", "max"]),
}


@pytest.mark.parametrize("name", list(REDUCTIONS))
def test_the_other_operations_on_the_cluster_give_pandas_results(dask_client, name):
    operation = REDUCTIONS[name]
    data = table()
    got = result(dask_client, operation(dd.from_pandas(data, npartitions=PARTITIONS)))
    expected = operation(data)
    if isinstance(expected, Currency):
        assert got.raw == expected.raw
    elif isinstance(expected, pd.DataFrame):
        pd.testing.assert_frame_equal(got.sort_index(), expected.sort_index())
    elif isinstance(expected, pd.Series):
        pd.testing.assert_series_equal(got.sort_index(), expected.sort_index())
    else:
        assert got == expected


def test_a_mean_is_refused_as_in_pandas_but_by_groups_is_the_sum_over_the_count(dask_client):
    data = table()
    frame = dd.from_pandas(data, npartitions=PARTITIONS)
    for refused in (lambda f: f["amt"].mean(), lambda f: f["amt"].std()):
        with pytest.raises(TypeError, match="no (mean|std)"):
            refused(data)
        with pytest.raises(TypeError, match="no (mean|std)"):
            result(dask_client, refused(frame))
    # Dask's own mean of groups: the exact sum over the count, a Double.
    by_key = result(dask_client, frame.groupby("key")["amt"].mean())
    groups = data.groupby("key")["amt"]
    pd.testing.assert_series_equal(by_key.sort_index(), groups.sum() / groups.count(), check_exact=True)


def test_a_runtime_method_on_partitions_gives_the_dtype(dask_client):
    def tripled(part):
        return numrt.local_runtime().multiply(part["amt"], 3)

    data = table()
    frame = dd.from_pandas(data, npartitions=PARTITIONS)
    meta = pd.Series(dtype="currency", name="amt")
    got = result(dask_client, frame.map_partitions(tripled, meta=meta))
    same_currency(got, numrt.Runtime().multiply(data["amt"], 3))


@pytest.mark.parametrize("first", ["dask", "numrt"])
def test_the_dtype_is_registered_whichever_is_imported_first(first):
    imports = ["import dask.dataframe as dd", "import numrt.pandas_ext"]
    if first == "numrt":
        imports.reverse()
    script = "; ".join(imports + [
        "import pandas as pd",
        "f = dd.from_pandas(pd.DataFrame({'a': pd.Series(['1.5', '2.25'], dtype='currency')}), 1)",
        "print(f.a.sum().compute(scheduler='sync'))",
    ])
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=WAIT)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "3.7500"


# --- A worker killed in the middle of a task -----------------------------------


def payments(part, pid: int):
    rt = numrt.local_runtime()
    return pd.DataFrame({
        "amt": rt.round(rt.multiply(part["amt"], 3), 2),
        "root": rt.sqrt(part["x"]),
        "pid": np.full(len(part), pid, dtype=np.int64),
    }, index=part.index)


def gated(part, release: str, started: str):
    """One partition's job, once the release file exists: it marks first that
    this process began it, so that the test knows whom to kill."""
    pid = os.getpid()
    open(os.path.join(started, f"{part.index[0]}-{pid}"), "w").close()
    deadline = time.monotonic() + WAIT
    while not os.path.exists(release):
        if time.monotonic() > deadline:
            raise TimeoutError(f"{release} never appeared")
        time.sleep(0.02)
    return payments(part, pid)


def wait_until(condition, what: str):
    deadline = time.monotonic() + WAIT
    while not condition():
        if time.monotonic() > deadline:
            raise TimeoutError(what)
        time.sleep(0.05)


def test_a_job_survives_a_killed_worker_with_the_same_bits(dask_client, tmp_path):
    client = dask_client
    client.wait_for_workers(2, timeout=WAIT)
    data = table()
    expected = payments(data, 0)
    release, started = tmp_path / "release", tmp_path / "started"
    started.mkdir()

    pids = client.run(os.getpid)  # worker address -> its process
    meta = pd.DataFrame({"amt": pd.Series(dtype="currency"), "root": pd.Series(dtype=np.float64),
                         "pid": pd.Series(dtype=np.int64)})
    # On these two workers only: the nanny restarts a killed worker, and its
    # replacement (a new address) must not take the retried task.
    job = client.compute(dd.from_pandas(data, npartitions=PARTITIONS)
                         .map_partitions(gated, str(release), str(started), meta=meta),
                         workers=list(pids), allow_other_workers=False)

    wait_until(lambda: any(started.iterdir()), "no task began")
    victim = int(next(started.iterdir()).name.split("-")[1])
    address = next(a for a, p in pids.items() if p == victim)
    survivor = next(p for p in pids.values() if p != victim)
    os.kill(victim, signal.SIGKILL)
    wait_until(lambda: address not in client.scheduler_info()["workers"], "the scheduler kept the killed worker")
    release.touch()
    got = job.result(timeout=WAIT)

    # Every partition, the killed worker's too, ran to its end on the survivor.
    assert set(got["pid"]) == {survivor}
    same_currency(got["amt"], expected["amt"])
    assert np.array_equal(got["root"].to_numpy().view(np.uint64), expected["root"].to_numpy().view(np.uint64))
    # The nanny's replacement joins again for the tests after this one.
    client.wait_for_workers(2, timeout=WAIT)
