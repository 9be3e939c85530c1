"""A show comes back as the operator expects: a quit from the menu and a relaunch give a clean show
that keeps the transition, the delay, the recording settings and the stream preset; a show saved
as a show project comes back with its inputs in their order and their faders; after kill -9 the
next launch keeps the show and says so."""
import json
import signal
import sys

import harness
import show

KEPT = ("switcherTransitionKind", "switcherFadeSeconds", "programDelayEnabled", "programDelaySeconds",
        "selectedStreamPresetID", "recordingCodec", "recordingFolder", "mockFormat")
CLEARED = {"switcherInputs": [None, []], "selectedDeviceID": [None]}
BACK_TITLE = "Your inputs are back"


def settings(sc):
    folder = sc.work / "home/.config/velmorant"
    return json.loads((folder / "com.torvanel.Velmorant.json").read_text())


def run(sc):
    with sc.step("a show: two inputs, the delay on, a Dip of 1 s"):
        show.small_pictures(sc)
        sc.launch()
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"], "the program delay on")
        show.dip_for_one_second(sc)
        sc.wait(lambda d: settings(sc).get("switcherTransitionKind") == "dip"
                and settings(sc).get("switcherFadeSeconds") == 1, "the transition stored")
        show.add_test_pattern(sc)
        before = settings(sc)
    with sc.step("quit from the menu (Ctrl+Q) ends the run normally"):
        show.quit_from_menu(sc)
        show.require_true(settings(sc).get("showProject.appRunning") is False, "the run is still marked running")
    with sc.step("relaunch: a clean show, the transition, delay, recording and stream preset kept"):
        sc.launch()
        d = sc.wait(lambda d: len(show.inputs(d)) >= 1, "the deck")
        after = settings(sc)
        for key in KEPT:
            show.require_true(after.get(key) == before.get(key),
                              f"{key} was {before.get(key)!r}, after the relaunch {after.get(key)!r}")
        show.require_true(not after.get("switcherInputs"), f"inputs kept: {after.get('switcherInputs')}")
        show.require_true("Test Pattern 2" not in show.inputs(d), "Test Pattern 2 came back")
        show.require_true(BACK_TITLE not in d["alerts"], "the crash notice shows after a normal quit")

    project = sc.work / "Show.velmorantproject"
    with sc.step("a show saved as a show project: two inputs, the second's fader down"):
        show.add_test_pattern(sc)
        d = show.pull_fader_down(sc, "Test Pattern 2")
        saved = [(i["name"], i["gainDB"]) for i in d["switcher"]["inputs"] if i["name"] != "Vazaro"]
        show.choose_from_project_menu(sc, "Save Project As…")
        sc.wait(lambda d: any(w["class"] == "QFileDialog" for w in d["windows"]), "the save panel")
        sc.key("ctrl+a")
        sc.type(str(project))
        sc.key("Return")
        sc.wait(lambda d: project.exists(), "the project file")
    with sc.step("quit, relaunch, open the project: its inputs in their order, with their faders"):
        show.quit_from_menu(sc)
        sc.launch()
        sc.wait(lambda d: show.inputs(d) == [saved[0][0]], "a clean show")
        show.choose_from_project_menu(sc, "Open Project…")
        # The clean show counts as edited: the question whether to save it comes first.
        d = sc.wait(lambda d: any(w["class"] == "QFileDialog" for w in d["windows"])
                    or any(c["name"] == "Don't Save" for c in d["controls"]), "the save question or the open panel")
        if not any(w["class"] == "QFileDialog" for w in d["windows"]):
            sc.click_control("Don't Save")
            sc.wait(lambda d: any(w["class"] == "QFileDialog" for w in d["windows"]), "the open panel")
        sc.key("ctrl+a")
        sc.type(str(project))
        sc.key("Return")
        sc.wait(lambda d: [(i["name"], i["gainDB"]) for i in d["switcher"]["inputs"] if i["name"] != "Vazaro"]
                == saved, f"the inputs {saved}")

    with sc.step("kill -9 with two inputs: the next launch keeps the show and says so"):
        sc.wait(lambda d: settings(sc).get("switcherInputs"), "the second input stored")
        stored = settings(sc)["switcherInputs"]
        sc.app.kill(signal.SIGKILL)
        sc.launch()
        d = sc.wait(lambda d: BACK_TITLE in d["alerts"], "the notice that the inputs are back")
        show.require_true("Test Pattern 2" in show.inputs(d), f"inputs after the crash: {show.inputs(d)}")
        show.require_true(settings(sc)["switcherInputs"] == stored, "the stored inputs changed")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
