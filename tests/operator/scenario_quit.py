"""Quitting never throws a show away or leaves it running unseen: Quit with an unsaved show asks
whether to save it first, Cancel keeps the application running and Save Project… saves it before
the application ends; closing the deck window
through the window manager (openbox's Close, Alt+F4, as its title bar's × does) while recording
asks the quit's own question, Cancel keeps the window and the recording, and after Stop and Quit
the application has ended and no process holds a recording open."""
import contextlib
import os
import sys
from pathlib import Path

import harness
import scenario_show
import show

STOP_QUESTION = "Stop recording and quit?"


def question_shown(d, text):
    return text in [t["text"] for t in d["texts"]]


def holders(folder):
    """The processes that hold a file of `folder` open."""
    found = []
    for fd_dir in Path("/proc").glob("[0-9]*/fd"):
        try:
            for fd in fd_dir.iterdir():
                with contextlib.suppress(OSError):
                    if Path(os.readlink(fd)).is_relative_to(folder):
                        found.append(fd_dir.parent.name)
        except OSError:
            continue
    return found


def run(sc):
    with sc.step("an unsaved show: a second test pattern added"):
        show.small_pictures(sc)
        sc.launch()
        show.add_test_pattern(sc)

    with sc.step("Quit (Ctrl+Q) asks whether to save the show; Cancel keeps the application running"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+q")
        sc.wait(lambda d: show.save_question_shown(d), "the question whether to save the show")
        for button in ("Save Project\u2026", "Don't Save", "Cancel"):
            sc.control(button, f"the button {button}")
        sc.click_control("Cancel")
        sc.wait(lambda d: not show.save_question_shown(d), "the question to close")
        sc.wait_log("Project: answered Cancel")
        d = sc.next_dump()  # the application still runs and draws its deck
        show.require_true("Test Pattern 2" in show.inputs(d), f"inputs: {show.inputs(d)}")
        show.require_true(not sc.logged("Quit requested"), "the quit went ahead after Cancel")

    with sc.step("recording, the window manager's Close on the deck window asks; Cancel keeps both"):
        show.start_recording(sc)
        folder = scenario_show.session_folder(sc)
        sc.activate(sc.deck_window)
        sc.key("alt+F4")
        sc.wait(lambda d: question_shown(d, STOP_QUESTION), f"the question {STOP_QUESTION!r}")
        sc.click_control("Cancel")
        sc.wait(lambda d: not question_shown(d, STOP_QUESTION), "the question to close")
        show.recorded_seconds(sc, 1)
        d = sc.next_dump()
        show.require_true(d["recording"], "the recording stopped after Cancel")
        sc.wait_window(r"^Velmorant")
        show.require_true(not sc.logged("Quit requested"), "the quit went ahead after Cancel")

    with sc.step("Close again, Stop and Quit, Don't Save: the application ends and nothing records"):
        sc.activate(sc.deck_window)
        sc.key("alt+F4")
        sc.wait(lambda d: question_shown(d, STOP_QUESTION), f"the question {STOP_QUESTION!r}")
        sc.click_control("Stop and Quit")
        # After the recording's question, the show's.
        show.end_after_quit(sc, "Don't Save")
        show.require_true(sc.logged("Quit requested; shutting down engines"), "no quit in the log")
        show.require_true(not holders(folder), f"processes still write to {folder}: {holders(folder)}")

    project = sc.work / "Quit.velmorantproject"
    with sc.step("relaunched with an unsaved show, Quit › Save Project… saves the show, then quits"):
        sc.launch()
        show.add_test_pattern(sc)
        sc.activate(sc.deck_window)
        sc.key("ctrl+q")
        sc.wait(lambda d: show.save_question_shown(d), "the question whether to save the show")
        sc.click_control("Save Project\u2026")
        sc.wait(lambda d: any(w["class"] == "QFileDialog" for w in d["windows"]), "the save panel")
        sc.wait(lambda d: d["focus"]["widget"] == "QLineEdit", "the panel's name field focused")
        sc.key("ctrl+a")
        sc.type(str(project))
        sc.key("Return")
        code = sc.quit_app()
        show.require_true(code == 0, f"velmorant quit with {code}")
        show.require_true(project.exists(), f"no project at {project}")
        show.require_true(sc.logged("Project: saved Quit.velmorantproject"), "the save is not in the log")
        windows = sc.x("search", "--onlyvisible", "--name", "^Velmorant", check=False)
        show.require_true(not windows, f"windows still shown after the quit: {windows}")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
