import pytest
from hypothesis import HealthCheck, settings

import numrt

# Property tests: the same examples on every run, no example database, and
# no timing limits (a loaded machine must not fail them).
settings.register_profile(
    "numrt", derandomize=True, database=None, deadline=None, suppress_health_check=list(HealthCheck)
)
settings.load_profile("numrt")


@pytest.fixture
def rt():
    with numrt.Runtime() as runtime:
        yield runtime


@pytest.fixture(scope="session")
def dask_client():
    """One cluster of two single-thread worker processes on 127.0.0.1 for every
    Dask test (starting one costs seconds); a test that kills a worker waits
    for its replacement before it ends."""
    distributed = pytest.importorskip("distributed", reason="Dask is not installed (Debian: python3-distributed)")
    # Every server on 127.0.0.1: the dashboards (the workers' carry their
    # health routes) bind to all interfaces unless told.
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                                       dashboard_address="127.0.0.1:0", worker_dashboard_address="127.0.0.1:0")
    with distributed.Client(cluster) as client:
        yield client
    cluster.close()
