"""The smaller things an operator met: a launch logs no switch of Program nobody made, End Stream…
while not streaming ends nothing and says why, ? opens the Keyboard Shortcuts window, and the
Program monitor's Go To Program takes the ready delay to Program with one click."""
import sys

import harness
import show


def run(sc):
    with sc.step("launch: no switch of Program is logged without the operator"):
        show.small_pictures(sc)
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

    with sc.step("? opens the Keyboard Shortcuts window"):
        sc.activate(sc.deck_window)
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" in show.window_titles(d), "the Keyboard Shortcuts window")
        sc.activate(sc.deck_window)
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "the window to close again")

    with sc.step("the delay on at 15 s before recording: Program waits for it"):
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"], "the program delay on")
        for seconds in (25, 20, 15):
            sc.click_control("Shorten the delay by 5 seconds")
            sc.wait(lambda d: d["deck"]["delaySeconds"] == seconds, f"the delay at {seconds} s")
        show.start_recording(sc)
    with sc.step("one click on the Program monitor's Go To Program puts the ready delay on Program"):
        sc.click_control("Go To Program", where=lambda c: c["y"] < MONITORS_BOTTOM, timeout=120)
        sc.wait(lambda d: d["deck"]["programSource"] == "editedDelay" and d["deck"]["delayState"] == "ON AIR",
                "the delay on air after one click", timeout=10)


# The delay band has a Go To Program of its own, below the monitors.
MONITORS_BOTTOM = 480


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
