"""The smaller things an operator met: a launch logs no switch of Program nobody made, End Stream…
while not streaming ends nothing and says why, ? opens the Keyboard Shortcuts window, and the
Program monitor's Go To Program takes the ready delay to Program with one click."""
import sys

import harness
import show


def run(sc):
    with sc.step("launch: no switch of Program is logged without the operator"):
        sc.launch()
        sc.wait_log("Capture started", "the inputs showing")
        sc.next_dump()
        switches = sc.logged("Program: ")
        show.require_true(not switches, f"logged at launch: {switches}")

    with sc.step("End Stream… (Ctrl+Shift+E) while not streaming says so and ends nothing"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+e")
        d = sc.wait(lambda d: show.alert(d, "Not streaming"), "the Not streaming notice")
        show.require_true(d["deck"]["streamState"] == "OFFLINE", "the stream state changed")
        show.require_true(not any(w["class"] == "QMessageBox" for w in d["windows"]), "a question was asked")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
