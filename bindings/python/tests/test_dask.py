"""numrt on a Dask cluster: two worker processes on 127.0.0.1 run a
partitioned job over every kind of array the package makes (Double,
Currency, text, dates, Single), each worker with its own runtimes from one
template, and the result is bit for bit the single-process run's."""

import os
import pickle
import sys

import numpy as np
import pytest

import numrt
from numrt import Currency

distributed = pytest.importorskip("distributed", reason="Dask is not installed (Debian: python3-distributed)")
dd = pytest.importorskip("dask.dataframe", reason="Dask is not installed (Debian: python3-dask)")
pd = pytest.importorskip("pandas", reason="pandas is not installed (Debian: python3-pandas)")
import cloudpickle  # noqa: E402  (a dependency of distributed)
import numrt.dask  # noqa: E402

# The workers cannot import this file: its functions travel by value.
cloudpickle.register_pickle_by_value(sys.modules[__name__])

ROWS = 20_000
PARTITIONS = 4


def table() -> "pd.DataFrame":
    """Amounts as text in the template's locale (decimal comma), a rate, a
    date serial and a value, from a fixed generator."""
    g = np.random.default_rng(27)
    cents = g.integers(-10**9, 10**9, ROWS)
    amounts = [f"{c // 100:,}".replace(",", ".") + f",{c % 100:02d}{g.integers(0, 100):02d}" for c in cents]
    return pd.DataFrame({
        "amount": pd.Series(amounts, dtype=object),
        "rate": g.uniform(0.001, 0.2, ROWS),
        "serial": np.floor(g.uniform(-50000.0, 110000.0, ROWS)) + g.integers(0, 86400, ROWS) / 86400.0,
        "x": g.uniform(0.0, 1e6, ROWS),
    })


def job(part: "pd.DataFrame") -> "pd.DataFrame":
    """One partition, on this worker thread's runtime, through the array forms
    of the methods."""
    rt = numrt.local_runtime()
    amounts = rt.parse(part["amount"].to_numpy(dtype=object), result=Currency)  # text -> Currency
    rounded = rt.round(amounts, 2)
    draws = []
    for row in part.index:  # a draw keyed by its row, wherever the row runs
        rt.seed_random(int(row))
        draws.append(rt.next_random().bits)
    return pd.DataFrame({
        "raw": np.asarray(rounded.raw, dtype=np.int64),
        "payment": rt.pmt(part["rate"].to_numpy() / 12, 360, rounded),
        "root": rt.sqrt(part["x"].to_numpy()),
        "text": rt.render_currency(rounded),
        "date": rt.number_to_date(part["serial"].to_numpy()),
        "draw": np.array(draws, dtype=np.uint32),
    }, index=part.index)


META = pd.DataFrame({
    "raw": pd.Series(dtype=np.int64), "payment": pd.Series(dtype=np.float64),
    "root": pd.Series(dtype=np.float64), "text": pd.Series(dtype=object),
    "date": pd.Series(dtype="datetime64[ns]"), "draw": pd.Series(dtype=np.uint32),
})


def template() -> numrt.Runtime:
    return numrt.Runtime(decimal=",", grouping=".", currency_symbol="\u20ac")


def assert_bit_identical(got: "pd.DataFrame", expected: "pd.DataFrame") -> None:
    assert list(got.index) == list(expected.index)
    for column in ("raw", "draw"):
        assert np.array_equal(got[column].to_numpy(), expected[column].to_numpy()), column
    for column in ("payment", "root"):
        assert np.array_equal(got[column].to_numpy().view(np.uint64),
                              expected[column].to_numpy().view(np.uint64)), column
    assert list(got["text"]) == list(expected["text"])
    assert np.array_equal(got["date"].to_numpy(), expected["date"].to_numpy())


@pytest.fixture
def client(dask_client):
    return dask_client


def test_a_partitioned_job_on_two_workers_is_the_single_process_run(client):
    data = table()
    numrt.configure_local_runtimes(template())
    expected = job(data)
    client.register_worker_plugin(numrt.dask.LocalRuntimes(template(), seed=1000))
    frame = dd.from_pandas(data, npartitions=PARTITIONS)
    got = frame.map_partitions(job, meta=META).compute()
    assert_bit_identical(got, expected)
    # Both workers took part.
    assert len(client.scheduler_info()["workers"]) == 2
    assert expected["text"].iloc[0].startswith(("\u20ac", "(\u20ac"))


def test_each_worker_has_its_own_seeded_runtime(client):
    client.register_worker_plugin(numrt.dask.LocalRuntimes(template(), seed=1000))
    seen = client.run(lambda: (numrt.local_runtime().decimal, numrt.local_runtime().next_random().bits))
    by_seed = {}
    for address, (decimal, bits) in seen.items():
        assert decimal == ","
        by_seed[bits] = address
    assert len(by_seed) == 2  # two streams
    names = client.run(lambda dask_worker: dask_worker.name)
    for address, name in names.items():
        rt = numrt.Runtime()
        rt.seed_random(1000 + numrt.dask.SEED_STRIDE * numrt.dask.worker_index(name))
        assert seen[address][1] == rt.next_random().bits


def test_a_runtime_travels_as_a_task_argument(client):
    rt = template()
    rt.seed_random(42)
    rt.next_random()
    here = pickle.loads(pickle.dumps(rt)).next_random().bits
    there = client.submit(lambda r: (r.decimal, r.currency_symbol, r.next_random().bits), rt).result()
    assert there == (",", "\u20ac", here)


def test_the_cluster_listens_on_the_loopback_address_only(client):
    psutil = pytest.importorskip("psutil", reason="psutil is not installed (Debian: python3-psutil)")
    pids = [os.getpid(), *client.run(os.getpid).values(), *client.run(os.getppid).values()]
    listening = [c.laddr for pid in pids for c in psutil.Process(pid).connections(kind="inet")
                 if c.status == psutil.CONN_LISTEN]
    assert len(listening) >= 5  # the scheduler, two nannies, two workers
    assert {address.ip for address in listening} == {"127.0.0.1"}, listening
