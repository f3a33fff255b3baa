import pytest

import numrt


@pytest.fixture
def rt():
    with numrt.Runtime() as runtime:
        yield runtime
