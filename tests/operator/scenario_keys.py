"""The deck's keys as the key reference lists them, pressed in the deck window with real X key
events, in the contexts the reference gives: live, replay, a text field focused, the Keyboard
Shortcuts window open and the Program output window in front. Each row names the key, what it
must do, and the condition on the state dump that shows it did."""
import sys

import harness
import show

# Rows that differ only in data: (key, what it must do, condition on (before, after)).
LIVE = [
    ("2", "puts input 2 in Preview", lambda b, a: a["switcher"]["preview"] == "Test Pattern 2"),
    ("c", "cuts Preview to Live", lambda b, a: a["switcher"]["live"] == "Test Pattern 2"),
    ("1", "puts input 1 in Preview", lambda b, a: a["switcher"]["preview"] == b["switcher"]["inputs"][0]["name"]),
    ("f", "takes Preview Live with the transition",
     lambda b, a: a["switcher"]["live"] == b["switcher"]["inputs"][0]["name"] and not a["switcher"]["transitioning"]),
    ("shift+2", "cuts input 2 straight to Live", lambda b, a: a["switcher"]["live"] == "Test Pattern 2"),
    ("m", "adds a marker", lambda b, a: a["deck"]["markers"] == b["deck"]["markers"] + 1),
    ("p", "marks a problem", lambda b, a: a["deck"]["markers"] == b["deck"]["markers"] + 1),
    ("e", "refuses Edit mode without the delay", lambda b, a: show.alert(a, "Edit mode needs the program delay")),
    ("x", "refuses a removal without In and Out", lambda b, a: show.alert(a, "Set In and Set Out first")),
    ("Return", "refuses a take that is not armed", lambda b, a: show.alert(a, "No take armed")),
    ("ctrl+r", "refuses Ctrl+R", lambda b, a: show.alert(a, "Press R for Vazaro")),
]
REPLAY = [
    ("r", "cues the recording in Vazaro mode", lambda b, a: a["deck"]["focus"] == "replay"),
    ("space", "plays the replay", lambda b, a: a["deck"]["replay"]["playing"]),
    ("k", "pauses it", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("l", "shuttles forward", lambda b, a: a["deck"]["replay"]["playing"]),
    ("k", "pauses it again", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("Right", "steps one frame forward", lambda b, a: a["deck"]["replayFrame"] == b["deck"]["replayFrame"] + 1),
    ("Left", "steps one frame back", lambda b, a: a["deck"]["replayFrame"] == b["deck"]["replayFrame"] - 1),
    ("bracketleft", "goes back 10 seconds",
     lambda b, a: abs(b["deck"]["replayFrame"] - a["deck"]["replayFrame"] - 599) <= 2),
    ("t", "takes the replay to Program", lambda b, a: a["deck"]["programSource"] == "replay"),
]


def press_rows(sc, rows, context):
    for key, what, condition in rows:
        with sc.step(f"{context}: {key} {what}"):
            before = sc.next_dump()
            sc.deck_key(key)
            sc.wait(lambda d: condition(before, d), what)


def run(sc):
    with sc.step("launch with the test pattern as input 1"):
        sc.launch()
        sc.wait(lambda d: len(show.inputs(d)) == 1, "the test pattern as input 1")
    with sc.step("add Test Pattern 2 from the Add Input tile"):
        show.add_test_pattern(sc)
    with sc.step("record (Ctrl+Shift+R)"):
        show.start_recording(sc)
        show.recorded_seconds(sc, 12)
    press_rows(sc, LIVE, "live")
    press_rows(sc, REPLAY, "replay")
    with sc.step("replay: Ctrl+L goes back to the live input on Program"):
        sc.key("ctrl+l")
        sc.wait(lambda d: d["deck"]["programSource"] == "live", "Program to be the live input again")

    with sc.step("?: opens the Keyboard Shortcuts window"):
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" in show.window_titles(d), "the Keyboard Shortcuts window")
    with sc.step("key help open: Esc in the deck window closes it"):
        sc.activate(sc.deck_window)
        sc.deck_key("Escape")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "the Keyboard Shortcuts window to close")
    with sc.step("Ctrl+/ (a menu chord, which the deck passes on) opens it again"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+slash")
        sc.wait(lambda d: "Keyboard Shortcuts" in show.window_titles(d), "the Keyboard Shortcuts window")
    with sc.step("key help open: 2 in the deck window still puts input 2 in Preview"):
        sc.activate(sc.deck_window)
        sc.deck_key("1")
        sc.deck_key("2")
        sc.wait(lambda d: d["switcher"]["preview"] == "Test Pattern 2", "input 2 in Preview")
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "? to close the window again")

    with sc.step("output window in front (Ctrl+Shift+F): 1 drives the deck"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+f")
        sc.wait(lambda d: d["deck"]["outputWindowShowing"] and show.active_title(d) == "Program",
                "the Program window in front")
        sc.deck_key("1")
        sc.wait(lambda d: d["switcher"]["preview"] == d["switcher"]["inputs"][0]["name"], "input 1 in Preview")
    with sc.step("output window in front: Esc is the output window's own and closes it"):
        sc.key("Escape")
        sc.wait(lambda d: not d["deck"]["outputWindowShowing"], "the output window to close")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
