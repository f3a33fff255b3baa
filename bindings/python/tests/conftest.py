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
