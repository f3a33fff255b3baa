"""The repository's vector files, replayed through the Python API."""

import warnings
from pathlib import Path

import pytest

import numrt
from vector_replay import Replay, replay_file

VECTORS = sorted((Path(__file__).resolve().parents[3] / "tests" / "vectors").glob("*.txt"))
REACHED = set()
SKIPPED = []


@pytest.mark.parametrize("path", VECTORS, ids=[p.stem for p in VECTORS])
def test_vector_file(path):
    # One runtime per file, as `numrt check` runs one session per file.
    with numrt.Runtime() as rt:
        replay = Replay(rt)
        skipped = []
        failures = replay_file(path, replay, skipped)
        SKIPPED.extend((path.name, *s) for s in skipped)
        REACHED.update(replay.methods)
        # Every text and date a line obtained has been released; only the
        # locale's two objects stay with the instance.
        assert rt._live_host_objects() <= 2
        assert rt._host_faults() == []
    assert not failures, "\n".join(f"{path.name}:{n}: {line}: {why}" for n, line, why in failures)


def test_the_skipped_lines_are_shown():
    # Lines the Python API cannot express (dates that datetime cannot hold or
    # that lie outside the years 100 to 9999, NumberToText of a Long, which
    # the package renders through its Double), each with its reason.
    for name, number, line, why in SKIPPED:
        warnings.warn(f"{name}:{number}: {line}: skipped: {why}")
    assert all(why for *_, why in SKIPPED)


def test_the_vectors_reach_every_slot_family():
    if len(REACHED) == 0:
        pytest.skip("runs after the vector files")
    slots = {
        "add", "subtract", "multiply", "divide", "int_divide", "modulo", "power", "equal", "not_equal",
        "less_than", "less_or_equal", "greater_than", "greater_or_equal", "convert", "parse", "to_text",
        "from_bool", "date_to_number", "number_to_date", "abs", "negate", "sign", "sin", "cos", "tan", "atan",
        "log", "exp", "sqrt", "next_random", "seed_random", "truncate", "floor", "round", "render_currency",
        "render_percent", "to_bool", "render_number", "text_is_number", "add_to_date", "subtract_from_date",
        "ddb", "fv", "ipmt", "irr", "mirr", "nper", "npv", "pmt", "ppmt", "pv", "rate", "sln", "syd",
        "is_digit_of_base",
    }
    assert slots - REACHED == set()
