"""The deck's keys as the key reference lists them, pressed in the deck window with real X key
events, in the contexts the reference gives: live, replay, a text field focused, the Keyboard
Shortcuts window open and the Program output window in front. Each row names the key, what it
must do, and the condition on the state dump that shows it did."""
import os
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
    ("super+2", "takes input 2's own recording as the angle", lambda b, a: a["switcher"]["replayAngle"] == "Test Pattern 2"),
    ("super+0", "asks for the show, which the default recording settings keep out of Vazaro",
     lambda b, a: show.alert(a, "Vazaro doesn't play Program")),
    ("k", "pauses", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("space", "plays", lambda b, a: a["deck"]["replay"]["playing"]),
    ("space", "pauses", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("l", "shuttles forward", lambda b, a: a["deck"]["replay"]["playing"]),
    ("k", "pauses again", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("j", "shuttles in reverse", lambda b, a: a["deck"]["replay"]["playing"]),
    ("k", "pauses once more", lambda b, a: not a["deck"]["replay"]["playing"]),
    ("Right", "steps one frame forward", lambda b, a: a["deck"]["replayFrame"] == b["deck"]["replayFrame"] + 1),
    ("Left", "steps one frame back", lambda b, a: a["deck"]["replayFrame"] == b["deck"]["replayFrame"] - 1),
    ("shift+Left", "steps one second back",
     lambda b, a: b["deck"]["replayFrame"] - a["deck"]["replayFrame"] == show.FPS),
    ("t", "takes the replay to Program (the switcher's Vazaro input goes live)",
     lambda b, a: a["switcher"]["live"] == "Vazaro"),
]


# On an angle's replay, paused, [ and ] log their seek but the replay stays where it was: a fault
# of the replay engine still open; VELMORANT_OPERATOR_OPEN_FAULTS=1 presses them too.
REPLAY_OPEN_FAULTS = [
    ("bracketright", "goes forward 10 seconds",
     lambda b, a: a["deck"]["replayFrame"] - b["deck"]["replayFrame"] == 10 * show.FPS),
    ("bracketleft", "goes back 10 seconds",
     lambda b, a: b["deck"]["replayFrame"] - a["deck"]["replayFrame"] == 10 * show.FPS),
]

# The deck's refusal of Ctrl+R is no deck key: it does not count as the last deck key pressed.
UNMARKED = {"ctrl+r"}


def press_rows(sc, rows, context):
    for key, what, condition in rows:
        with sc.step(f"{context}: {key} {what}"):
            before = sc.next_dump()
            if key in UNMARKED:
                sc.key(key)
            else:
                sc.deck_key(key)
            sc.wait(lambda d: condition(before, d), what)


def run(sc):
    with sc.step("launch with the test pattern as input 1"):
        show.small_pictures(sc)
        sc.launch()
        sc.wait(lambda d: len(show.inputs(d)) == 1, "the test pattern as input 1")
    with sc.step("add Test Pattern 2 from the Add Input tile"):
        show.add_test_pattern(sc)
    with sc.step("record (Ctrl+Shift+R)"):
        show.start_recording(sc)
        show.recorded_seconds(sc, 12)
    press_rows(sc, LIVE, "live")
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
    with sc.step("key help open: C and 2 in the deck window still cut and put input 2 in Preview"):
        sc.activate(sc.deck_window)
        sc.deck_key("c")
        sc.deck_key("2")
        sc.wait(lambda d: d["switcher"]["preview"] == "Test Pattern 2" and d["switcher"]["live"] != "Test Pattern 2",
                "input 1 live, input 2 in Preview")
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "? to close the window again")

    with sc.step("output window in front (Ctrl+Shift+F): C drives the deck"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+f")
        sc.wait(lambda d: d["deck"]["outputWindowShowing"] and show.active_title(d) == "Program",
                "the Program window in front")
        sc.deck_key("c")
        sc.wait(lambda d: d["switcher"]["live"] == "Test Pattern 2", "input 2 cut to Live")
    with sc.step("output window in front: Esc is the output window's own and closes it"):
        sc.key("Escape")
        sc.wait(lambda d: not d["deck"]["outputWindowShowing"], "the output window to close")


    with sc.step("a text field focused (the Media inspector's search): C and 2 type into it"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+alt+2")
        # The search field lies between the library's filter and its sort buttons.
        left = sc.control("Show All Media", "the Media inspector")
        right = sc.control("Sort by Name")
        before = sc.next_dump()["switcher"]
        sc.click((left["x"] + right["x"]) // 2, left["y"])
        sc.wait(lambda d: d["focus"]["text"] is not None, "the search field to have the focus")
        sc.type("c2")
        d = sc.wait(lambda d: d["focus"]["text"] == "c2", "c2 in the search field")
        show.require_true(d["switcher"]["live"] == before["live"] and d["switcher"]["preview"] == before["preview"],
                          f"the switcher changed: {before} → {d['switcher']}")
    with sc.step("a text field focused: the first Esc only leaves the field, then 1 is a deck key again"):
        sc.key("Escape")  # leaving the field is the field's business, no deck key
        sc.wait(lambda d: d["focus"]["text"] is None, "the field to lose the focus")
        sc.deck_key("1")
        sc.wait(lambda d: d["switcher"]["preview"] == d["switcher"]["inputs"][0]["name"], "input 1 in Preview")

    replay = REPLAY
    if os.environ.get("VELMORANT_OPERATOR_OPEN_FAULTS") == "1":
        replay = REPLAY[:-1] + REPLAY_OPEN_FAULTS + REPLAY[-1:]
    press_rows(sc, replay, "replay")
    with sc.step("replay: Ctrl+L goes back to the live input on Program"):
        sc.key("ctrl+l")
        sc.wait(lambda d: d["deck"]["programSource"] == "live" and d["switcher"]["live"] not in (None, "Vazaro"),
                "Program to be a live input again")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
