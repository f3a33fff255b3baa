"""Host calls that fail: every call of a workload made to fail in turn, in
each style a host may fail in.  The package must neither crash nor keep a
host object, whatever the library then gives back (an empty or absent text,
no date, a runtime error)."""

import datetime

import pytest

import numrt
from numrt import Currency


def workload(rt):
    calls = [
        lambda: rt.parse("1,234.5"),
        lambda: rt.parse("1e3", result=Currency),
        lambda: rt.to_text(1.5),
        lambda: rt.render_currency(Currency("-1234.5")),
        lambda: rt.render_number(1234.5, 2),
        lambda: rt.number_to_date(36526.5),
        lambda: rt.add_to_date(datetime.datetime(2000, 1, 1), 1.5),
        lambda: rt.subtract_from_date(datetime.datetime(2000, 1, 1), datetime.datetime(1999, 1, 1)),
        lambda: rt.text_is_number("12"),
        lambda: rt.eval('RenderPercent(0.25)'),
        lambda: rt.eval('Text(#2000-01-01# + 1)'),
    ]
    for call in calls:
        try:
            call()
        except numrt.NumrtError:
            pass


@pytest.mark.parametrize("style", [0, 1, 2], ids=["status-null-out", "status-out-kept", "success-null-out"])
@pytest.mark.parametrize("from_then_on", [False, True], ids=["one-call", "from-then-on"])
def test_each_failing_host_call_is_survived(style, from_then_on):
    for n in range(1, 500):
        with numrt.Runtime() as rt:
            rt._arm_host_failure(n, from_then_on, style)
            workload(rt)
            assert rt._host_faults() == []
            assert rt._live_host_objects() <= 2
            if rt._injected_host_failures() == 0:
                break
    else:
        pytest.fail("the workload never ran out of host calls")
    assert n > 20  # the workload reaches a good number of host calls
