"""Runtime(record=path) writes every slot call the runtime makes in the
recorder's format (docs/porting.md), which numrt check replays."""

import re

import numrt

# A call line: instance, slot (or new), the tokens, "=>", the results, " ;".
CALL = re.compile(r"% \d+ (new|\d+)( \S+)* =>( \S+)* ;")


def test_the_calls_are_recorded_in_the_recorders_format(tmp_path):
    path = tmp_path / "run.rec"
    with numrt.Runtime(record=path, decimal=",", grouping=".") as rt:
        assert rt.add(3, 0.5) == 3.5
        assert rt.render_number(1234.5) == "1.234,50"
        assert rt.parse("1,5") == 1.5
    lines = path.read_text(encoding="ascii").splitlines()
    assert lines[0].startswith("# numrt recording")
    assert lines[1] == "% 1 new => ok ;"
    assert lines[-1] == "% 1 0 => ;"
    assert '@locale decimal="," grouping="."' in lines
    add = [line for line in lines if line.startswith("% 1 1 ")]
    assert len(add) == 1
    assert re.fullmatch(r"% 1 1 l:00000003 d:3FE0000000000000 tw:00000202 o:[0-9A-F]{16} "
                        r"=> w:400C000000000000 ;", add[0])
    assert any(line.endswith('T:"1.234,50" ;') for line in lines)
    for line in lines[1:]:
        assert line.startswith("@locale ") or CALL.fullmatch(line), line


def test_recording_changes_no_result(tmp_path):
    def run(rt):
        rt.seed_random(5)
        return [rt.add(1, 2), rt.divide(1, 3), rt.render_currency(-1234.5),
                rt.next_random().bits, rt.sqrt(2.0)]

    with numrt.Runtime() as plain, numrt.Runtime(record=str(tmp_path / "run.rec")) as recorded:
        assert run(recorded) == run(plain)


def test_an_unwritable_recording_is_reported_once_and_the_calls_go_on(tmp_path, capfd):
    with numrt.Runtime(record=tmp_path / "no-such-directory" / "run.rec") as rt:
        assert [rt.add(1, 2) for _ in range(3)] == [3, 3, 3]
    err = capfd.readouterr().err
    assert err.count("numrt_record:") == 1
    assert "the calls go on unrecorded" in err
