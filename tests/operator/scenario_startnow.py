"""Start Now from the Go Live sheet keeps the delay that was built. The program delay at 10 s, armed
(Program waits for Go To Program), records on past its length; in the Go Live sheet the operator
chooses "The show now, with a N s delay" and goes live: Program goes on air N s behind live, the
delay set becomes N s, and Program stays on air instead of freezing to build the delay again. The
stream goes to an SRT preset that listens on a free port, so no receiver is needed."""
import json
import re
import sys

import harness
import show

DELAY_SECONDS = 10
PRESET_ID = "7A3F0C1E-2B4D-4E6F-8A9B-0C1D2E3F4A5B"
SHOW_NOW = "The show now, with a "


def seed(sc):
    """The test pattern small, the delay at DELAY_SECONDS over a Minimum Delay of 5 s, armed, and
    an SRT stream preset listening on a free port (an SRT preset needs no key)."""
    show.small_pictures(sc)
    path = show.settings_file(sc)
    settings = json.loads(path.read_text())
    settings.update(programDelaySeconds=DELAY_SECONDS, minimumSafetySeconds=5, programStartsWhenBuilt=False,
                    selectedStreamPresetID=PRESET_ID)
    path.write_text(json.dumps(settings))
    data = sc.work / "home/.local/share/velmorant"
    data.mkdir(parents=True, exist_ok=True)
    (data / "stream-presets.json").write_text(json.dumps([{
        "id": PRESET_ID, "name": "Local SRT", "destination": "srt", "serverURL": "srt://127.0.0.1:9",
        "srtListenPort": harness.free_port(), "credentialID": "startnow"}]))


def show_now(d):
    """The sheet's Start Now choice (its text counts the seconds built as they grow)."""
    return next(c for c in d["controls"] if c["name"].startswith(SHOW_NOW))


def run(sc):
    seed(sc)
    with sc.step("the delay armed at 10 s, recording, ready and recording on past its length"):
        sc.launch()
        sc.wait(lambda d: d["switcher"]["preview"] == show.inputs(d)[0], "the test pattern in Preview")
        sc.deck_key("c")
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"] and d["deck"]["delaySeconds"] == DELAY_SECONDS,
                f"the program delay on at {DELAY_SECONDS} s")
        show.start_recording(sc)
        sc.wait_log("Program delay ready", timeout=90)
        show.recorded_seconds(sc, 3)

    with sc.step("Go Live with The show now: Program goes on air with the delay built"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+g")
        sheet = sc.wait_window(r"^Go Live$")
        sc.activate(sheet)
        choice = show_now(sc.next_dump())
        # A radio button takes a click on its mark or its words, not the empty rest of its row.
        sc.click(choice["x"] - choice["width"] // 2 + 8, choice["y"])
        d = sc.wait(lambda d: show_now(d)["checked"], "The show now chosen")
        sc.key("Return")
        line = sc.wait_log("Go To Program at ISO frame", "Program to go on air")
        built = int(re.search(r"delay (\d+) frames", line).group(1)) // show.FPS
        print(f"      {line.split(' ', 1)[1]}; chosen: {show_now(d)['name']!r}")
        show.require_true(built > DELAY_SECONDS, f"Program went on air {built} s behind live: {line}")
        sc.wait(lambda d: d["deck"]["delayState"] == "ON AIR" and d["deck"]["delaySeconds"] == built,
                f"the delay on air and set to the {built} s built")

    with sc.step("Program stays on air at that delay: the engine does not build it again"):
        for _ in range(20):
            d = sc.next_dump()
            show.require_true(d["deck"]["delayState"] == "ON AIR" and d["deck"]["delaySeconds"] == built,
                              f"the delay is {d['deck']['delayState']} at {d['deck']['delaySeconds']} s")
        lines = sc.app.log_lines()
        after = [l for l in lines[lines.index(line):] if "Program delay: WAITING" in l]
        show.require_true(not after, f"the delay went back to building after Go: {after}")

    with sc.step("End Stream, stop recording and quit"):
        show.end_stream(sc)
        show.stop_recording(sc)
        show.quit_from_menu(sc)


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
