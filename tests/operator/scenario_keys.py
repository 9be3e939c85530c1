"""The deck's keys as the key reference lists them, pressed in the deck window with real X key
events, in the contexts the reference gives: live, replay, the program delay on air, a text field
focused, a drop-down reached with Tab, the Keyboard Shortcuts window open and the Program output
window in front. Each row names the key, what it must do, and the condition on the state dump (with
the operator's settings under "settings") that shows it did. Keys with Ctrl are the menus' chords:
the deck passes them on, so they do not count as deck keys."""
import json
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
CATEGORIES = ["goal", "bigMoment", "shot", "foul", "interview", "misc"]


def added_marker(category):
    return lambda b, a: a["deck"]["markers"] == b["deck"]["markers"] + 1 and a["deck"]["markerCategories"][-1] == category


def setting(key, value):
    return lambda b, a: a["settings"].get(key) == value


LIVE += [(f"alt+{n}", f"adds a {category} marker (two inputs, so with Alt)", added_marker(category))
         for n, category in enumerate(CATEGORIES, 1)]
LIVE += [
    ("alt+shift+3", "chooses shot as the next marker category", lambda b, a: a["nextMarkerCategory"] == "shot"),
    ("m", "adds a marker of the chosen category", added_marker("shot")),
    ("ctrl+alt+0", "shows the inspector (closed at a first launch)", setting("deck.inspectorOpen", True)),
    ("ctrl+alt+0", "hides it", setting("deck.inspectorOpen", False)),
]
LIVE += [(f"ctrl+alt+{n}", f"opens {tab} in the inspector",
          lambda b, a, tab=tab: a["settings"].get("deck.inspectorTab") == tab and a["settings"].get("deck.inspectorOpen"))
         for n, tab in enumerate(["clips", "media", "recordings", "stream", "diagnostics"], 1)]
# Vazaro's workspace puts the deck in Vazaro mode; Live, last, puts it back.
LIVE += [(f"ctrl+{n}", f"chooses the {workspace} workspace", setting("deck.workspace", workspace))
         for n, workspace in [(2, "delay"), (3, "replay"), (4, "stream"), (1, "live")]]
LIVE += [
    ("ctrl+alt+a", "hides the Audio Mixer",
     lambda b, a: a["settings"].get("audioMixerPlacement") != b["settings"].get("audioMixerPlacement")),
    ("ctrl+alt+a", "shows it again",
     lambda b, a: a["settings"].get("audioMixerPlacement") != b["settings"].get("audioMixerPlacement")),
    ("ctrl+shift+o", "turns Operator mode on", setting("operatorMode", True)),
    ("ctrl+shift+o", "turns it off", setting("operatorMode", False)),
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
    ("bracketright", "goes forward 10 seconds (an angle, paused)",
     lambda b, a: a["deck"]["replayFrame"] - b["deck"]["replayFrame"] == 10 * show.FPS),
    ("bracketleft", "goes back 10 seconds",
     lambda b, a: b["deck"]["replayFrame"] - a["deck"]["replayFrame"] == 10 * show.FPS),
    ("t", "takes the replay to Program (the switcher's Vazaro input goes live)",
     lambda b, a: a["switcher"]["live"] == "Vazaro"),
]


def review_moved(frames):
    return lambda b, a: a["deck"]["reviewFrame"] - b["deck"]["reviewFrame"] == frames


def edits_are(change):
    return lambda b, a: a["edits"] == change(b["edits"])


# The program delay on air, Edit mode (reviewing at Program) unless a row says otherwise.
DELAY = [
    ("e", "reviews the delayed program (Edit mode)", lambda b, a: a["deck"]["focus"] == "program" and a["deck"]["isReviewing"]),
    ("k", "pauses the review", lambda b, a: not a["deck"]["review"]["playing"]),
    ("ctrl+alt+t", "Switch Mode: Vazaro mode", lambda b, a: a["deck"]["focus"] == "replay"),
    ("d", "plays Delayed Live", lambda b, a: a["deck"]["replay"]["mode"] == "delayedLive"),
    ("t", "arms a take, which would bypass the delay", lambda b, a: a["deck"]["pendingProgramSource"] is not None),
    ("Escape", "cancels the armed take", lambda b, a: a["deck"]["pendingProgramSource"] is None),
    ("ctrl+alt+t", "Switch Mode: Edit mode", lambda b, a: a["deck"]["focus"] == "program"),
    ("k", "pauses the review", lambda b, a: not a["deck"]["review"]["playing"]),
    ("Up", "goes to the previous marker", lambda b, a: a["deck"]["reviewFrame"] < b["deck"]["reviewFrame"]),
    ("Up", "and the one before", lambda b, a: a["deck"]["reviewFrame"] < b["deck"]["reviewFrame"]),
    ("Down", "goes to the next marker", lambda b, a: a["deck"]["reviewFrame"] > b["deck"]["reviewFrame"]),
    ("shift+n", "goes 2 s before the previous problem", lambda b, a: a["deck"]["reviewFrame"] < b["deck"]["reviewFrame"]),
    ("n", "goes 2 s before the next problem, or says there is none",
     lambda b, a: a["deck"]["reviewFrame"] > b["deck"]["reviewFrame"] or show.alert(a, "No problems ahead")),
    ("g", "goes to Program",
     lambda b, a: b["deck"]["programFrame"] <= a["deck"]["reviewFrame"] <= a["deck"]["programFrame"]),
    ("bracketleft", "goes back 10 seconds", review_moved(-10 * show.FPS)),
    ("Right", "steps one frame forward", review_moved(1)),
    ("Left", "steps one frame back", review_moved(-1)),
    ("shift+Right", "steps one second forward", review_moved(show.FPS)),
    ("bracketright", "goes forward 10 seconds", review_moved(10 * show.FPS)),
    ("bracketright", "goes forward 10 seconds more, ahead of Program", review_moved(10 * show.FPS)),
    ("shift+a", "chooses the Range tool", lambda b, a: a["editTool"] == "range"),
    ("b", "chooses the Blade tool", lambda b, a: a["editTool"] == "blade"),
    ("a", "chooses the Pointer tool", lambda b, a: a["editTool"] == "pointer"),
    ("ctrl+b", "cuts at the playhead", edits_are(lambda e: e + ["Blade"])),
    ("ctrl+z", "undoes the cut", edits_are(lambda e: e[:-1])),
    ("ctrl+shift+z", "redoes it", edits_are(lambda e: e + ["Blade"])),
    ("i", "sets In", lambda b, a: a["editIn"] is not None),
    ("shift+Right", "steps one second forward", review_moved(show.FPS)),
    ("o", "sets Out", lambda b, a: a["editOut"] is not None and a["deck"]["hasEditSelection"]),
    ("s", "saves In to Out as a clip", lambda b, a: a["log"].count("Clip saved:") > b["log"].count("Clip saved:")),
    ("x", "removes In to Out", edits_are(lambda e: e + ["Remove"])),
    ("BackSpace", "asks for In and Out again", lambda b, a: show.alert(a, "Set In and Set Out first")),
    ("ctrl+equal", "zooms the timeline in", lambda b, a: a["timeline"]["zoomSeconds"] < b["timeline"]["zoomSeconds"]),
    ("ctrl+minus", "zooms it out", lambda b, a: a["timeline"]["zoomSeconds"] > b["timeline"]["zoomSeconds"]),
    ("ctrl+shift+n", "Up Next keeps Program at the left", setting("timelineFraming", "upNext")),
    ("ctrl+shift+l", "Latest keeps the newest recording at the right", setting("timelineFraming", "live")),
    ("h", "holds Program", lambda b, a: a["deck"]["delayState"] == "HOLD"),
    ("h", "resumes it", lambda b, a: a["deck"]["delayState"] == "ON AIR"),
    ("ctrl+super+1", "kills the last 2 seconds", lambda b, a: len(a["edits"]) == len(b["edits"]) + 1),
    ("ctrl+shift+x", "cuts to the emergency slate", lambda b, a: a["deck"]["emergency"]),
    ("ctrl+shift+x", "clears the emergency", lambda b, a: not a["deck"]["emergency"]),
    ("Escape", "closes the inspector first", lambda b, a: a["settings"].get("deck.inspectorOpen") is False and a["deck"]["isReviewing"]),
    ("Escape", "then stops reviewing", lambda b, a: not a["deck"]["isReviewing"]),
    ("r", "cues the recording in Vazaro mode", lambda b, a: a["deck"]["focus"] == "replay"),
    ("t", "arms a take", lambda b, a: a["deck"]["pendingProgramSource"] is not None),
    ("Return", "confirms it: the replay on Program", lambda b, a: a["deck"]["programSource"] == "replay"),
    ("ctrl+l", "goes back to the delay", lambda b, a: a["deck"]["programSource"] == "editedDelay"),
]

# The deck's refusal of Ctrl+R is no deck key: it does not count as the last deck key pressed.
UNMARKED = {"ctrl+r"}


def settings(sc):
    try:
        return json.loads(show.settings_file(sc).read_text())
    except (OSError, ValueError):
        return {}


def with_settings(sc, d):
    return dict(d, settings=settings(sc), log="\n".join(sc.app.log_lines()))


def media_moved(seconds, player="switcherMedia"):
    return lambda b, a: abs(a[player]["seconds"] - b[player]["seconds"] - seconds) < 0.2


# A media input in Preview (the movie, input 3): Space and the arrows are its transport.
SWITCHER_MEDIA = [
    ("3", "puts the movie in Preview", lambda b, a: (a["switcherMedia"] or {}).get("name") == "Clip"
     and a["switcher"]["preview"] == "Clip"),
    ("space", "plays it", lambda b, a: a["switcherMedia"]["playing"]),
    ("space", "pauses it", lambda b, a: not a["switcherMedia"]["playing"]),
    ("shift+Right", "steps it 10 seconds on", media_moved(10)),
    ("Right", "steps it 1 second on", media_moved(1)),
    ("Left", "steps it 1 second back", media_moved(-1)),
    ("shift+Left", "steps it 10 seconds back", media_moved(-10)),
    ("1", "puts input 1 in Preview again", lambda b, a: a["switcher"]["preview"] == b["switcher"]["inputs"][0]["name"]),
]
# The movie cued in Preview from the Media inspector, the keys back with the deck.
PREVIEW_MEDIA = [
    ("space", "plays it", lambda b, a: a["previewMedia"]["playing"]),
    ("space", "pauses it", lambda b, a: not a["previewMedia"]["playing"]),
    ("Right", "steps it 1 second on", media_moved(1, "previewMedia")),
    ("Left", "steps it 1 second back", media_moved(-1, "previewMedia")),
    # The switcher's input of the same movie carries it when there is one.
    ("t", "takes it to Program", lambda b, a: a["deck"]["mediaPreviewCue"] is None
     and (a["deck"]["programSource"] == "media" or a["switcher"]["live"] == "Clip")),
]


def opens_and_closes(sc, key, what):
    """A menu chord that opens a window of its own, which Esc closes."""
    with sc.step(f"{key}: opens {what}, Esc closes it"):
        sc.activate(sc.deck_window)
        before = show.window_titles(sc.next_dump())
        sc.key(key)
        d = sc.wait(lambda d: len(d["windows"]) > len(before), f"{what} to open")
        title = next(t for t in show.window_titles(d) if t not in before or show.window_titles(d).count(t) > before.count(t))
        sc.key("Escape")
        sc.wait(lambda d: len(d["windows"]) == len(before), f"{what} ({title}) to close")


def press_rows(sc, rows, context):
    for key, what, condition in rows:
        with sc.step(f"{context}: {key} {what}"):
            before = with_settings(sc, sc.next_dump())
            if key in UNMARKED or "ctrl+" in key:
                sc.key(key)
            else:
                sc.deck_key(key)
            sc.wait(lambda d: condition(before, with_settings(sc, d)), what)


def focus_media_search(sc):
    sc.activate(sc.deck_window)
    sc.key("ctrl+alt+2")
    # The search field lies between the library's filter and its sort buttons.
    left = sc.control("Show All Media", "the Media inspector")
    right = sc.control("Sort by Name")
    sc.click((left["x"] + right["x"]) // 2, left["y"])
    sc.wait(lambda d: d["focus"]["text"] is not None, "the search field to have the focus")


def media_in_preview(sc):
    """The movie cued in Preview from the Media inspector's grid (a click on its tile), then driven
    with the keys of media in Preview; a click on the inspector's title gives the keys back to
    the deck."""
    def cue(keep_grid):
        sc.activate(sc.deck_window)
        sc.key("ctrl+alt+2")
        anchor = sc.control("Show All Media", "the Media inspector")
        sc.click(anchor["x"] + 58, anchor["y"] + 200)
        sc.wait(lambda d: d["deck"]["mediaPreviewCue"] == "Clip" and d["focus"]["name"] == "Media grid",
                "the movie cued in Preview from its tile")
        if not keep_grid:
            sc.click(anchor["x"] - 22, anchor["y"] - 50)
            sc.wait(lambda d: d["focus"]["name"] != "Media grid", "the grid to give the keys back")

    def back_to_input():
        sc.deck_key("shift+1")
        sc.wait(lambda d: d["deck"]["programSource"] == "live"
                and d["switcher"]["live"] == d["switcher"]["inputs"][0]["name"], "input 1 on Program")

    with sc.step("media grid focused: a tile shows its medium in Preview; Return is the grid's (it plays and pauses it)"):
        cue(keep_grid=True)
        sc.key("Return")
        sc.wait(lambda d: d["previewMedia"]["playing"], "the movie playing in Preview")
        sc.key("Return")
        d = sc.wait(lambda d: not d["previewMedia"]["playing"], "the movie paused")
        show.require_true(not show.alert(d, "No take armed"), "the deck took Return from the grid")
    with sc.step("media in Preview: the movie cued from its tile, the deck's keys back"):
        cue(keep_grid=False)
    press_rows(sc, PREVIEW_MEDIA, "media in Preview")
    with sc.step("media in Preview: shift+1 cuts input 1 back to Program"):
        back_to_input()
    with sc.step("media in Preview: Esc clears it"):
        cue(keep_grid=False)
        sc.deck_key("Escape")
        sc.wait(lambda d: d["deck"]["mediaPreviewCue"] is None, "Preview cleared")


def run(sc):
    if not harness.require("ffmpeg"):
        return
    with sc.step("launch with the test pattern as input 1 and the program delay at 20 s"):
        show.small_pictures(sc)
        seeded = settings(sc)
        seeded["programDelaySeconds"] = 20
        show.settings_file(sc).write_text(json.dumps(seeded))
        sc.launch()
        sc.wait(lambda d: len(show.inputs(d)) == 1, "the test pattern as input 1")
    with sc.step("a fresh launch: the show is not Edited"):
        d = sc.next_dump()
        project = next(c["name"] for c in d["controls"] if c["name"].startswith("Project "))
        show.require_true(not project.endswith(", edited"), f"the project menu says {project!r}")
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
        before = sc.next_dump()["switcher"]
        focus_media_search(sc)
        sc.type("c2")
        d = sc.wait(lambda d: d["focus"]["text"] == "c2", "c2 in the search field")
        show.require_true(d["switcher"]["live"] == before["live"] and d["switcher"]["preview"] == before["preview"],
                          f"the switcher changed: {before} → {d['switcher']}")
    with sc.step("a text field focused: Backspace deletes in it"):
        sc.key("BackSpace", "BackSpace")
        sc.wait(lambda d: d["focus"]["text"] == "", "the search field empty again")
    with sc.step("a text field focused: the first Esc only leaves the field, then 1 is a deck key again"):
        sc.key("Escape")  # leaving the field is the field's business, no deck key
        sc.wait(lambda d: d["focus"]["text"] is None, "the field to lose the focus")
        sc.deck_key("1")
        sc.wait(lambda d: d["switcher"]["preview"] == d["switcher"]["inputs"][0]["name"], "input 1 in Preview")

    with sc.step("Add Media… (Ctrl+Shift+I): a movie made with ffmpeg, then added as input 3"):
        show.add_media(sc, show.make_media_file(sc.work / "Clip.mov", seconds=30))
        show.add_media_input(sc, "Clip")
        sc.activate(sc.deck_window)
    press_rows(sc, SWITCHER_MEDIA, "a media input in Preview")
    opens_and_closes(sc, "ctrl+i", "Select Input\u2026")
    opens_and_closes(sc, "ctrl+shift+g", "Go Live\u2026")
    with sc.step("ctrl+shift+e: End Stream\u2026 opens nothing while not streaming"):
        before = sc.next_dump()
        sc.key("ctrl+shift+e")
        d = sc.deck_key("k")
        show.require_true(len(d["windows"]) == len(before["windows"]), f"windows: {show.window_titles(d)}")
    with sc.step("ctrl+0: the main window comes to the front over the Keyboard Shortcuts window"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+slash")
        sc.activate(sc.wait_window(r"^Keyboard Shortcuts$"))
        sc.key("ctrl+0")
        sc.wait(lambda d: show.active_title(d) == "Velmorant Vazaro", "the main window active")
        sc.deck_key("question")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "? to close the Keyboard Shortcuts")
    # The menu bar's chords reach the deck from the application's other windows too.
    with sc.step("Keyboard Shortcuts in front: Ctrl+/ from inside it closes it"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+slash")
        sc.activate(sc.wait_window(r"^Keyboard Shortcuts$"))
        sc.wait(lambda d: show.active_title(d) == "Keyboard Shortcuts", "the Keyboard Shortcuts window in front")
        sc.key("ctrl+slash")
        sc.wait(lambda d: "Keyboard Shortcuts" not in show.window_titles(d), "Ctrl+/ to close it")
    with sc.step("Settings in front (Ctrl+,): Ctrl+Shift+O turns Operator mode on and off, Ctrl+W closes Settings"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+comma")
        # The settings window is titled after its page, General at first.
        sc.activate(sc.wait_window(r"^General$"))
        sc.wait(lambda d: show.active_title(d) == "General", "the Settings window in front")
        for on in (True, False):
            sc.key("ctrl+shift+o")
            sc.wait(lambda d: settings(sc).get("operatorMode") is on, f"Operator mode {'on' if on else 'off'}")
        sc.key("ctrl+w")
        sc.wait(lambda d: "General" not in show.window_titles(d), "Ctrl+W to close Settings")
    media_in_preview(sc)
    with sc.step("ctrl+shift+p: the movie added to the Pre-Show plays on Program, ctrl+l goes back to the input"):
        sc.click_control("Add 1 Selected")
        sc.wait(lambda d: any(c["name"] == "Play Pre-Show" and c["enabled"] for c in d["controls"]),
                "the movie in the Pre-Show")
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+p")
        sc.wait(lambda d: d["deck"]["programSource"] == "media" and d["deck"]["programMediaAssetName"] == "Clip",
                "the pre-show on Program")
        sc.key("ctrl+l")
        sc.wait(lambda d: d["deck"]["programSource"] == "live", "the input on Program")
    press_rows(sc, REPLAY, "replay")
    with sc.step("replay: Ctrl+L goes back to the live input on Program"):
        sc.key("ctrl+l")
        sc.wait(lambda d: d["deck"]["programSource"] == "live" and d["switcher"]["live"] not in (None, "Vazaro"),
                "Program to be a live input again")

    with sc.step("a drop-down reached with Tab (the Stream inspector's Service): Down and Space are its own"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+alt+4")
        sc.click_control("Set Up Stream\u2026")
        duplicate = sc.control("Duplicate")
        sc.click(duplicate["x"] + duplicate["width"] * 2, duplicate["y"] + 30)
        sc.wait(lambda d: d["focus"]["widget"] == "QLineEdit", "the preset's Name field focused")
        sc.key("Tab")
        first = sc.wait(lambda d: d["focus"]["widget"] == "QComboBox", "the Service menu focused")["focus"]["choice"]
        sc.key("Down")
        sc.wait(lambda d: d["focus"]["choice"] not in (None, first), "Down to choose the next service")
        sc.key("space")
        sc.wait(lambda d: any("ComboBox" in w["class"] for w in d["windows"]), "Space to open the Service list")
        sc.key("Escape")
        sc.wait(lambda d: not any("ComboBox" in w["class"] for w in d["windows"]), "the list to close")
        sc.deck_key("Escape")

    with sc.step("the program delay on, then Go To Program"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+alt+1")
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"], "the program delay on")
        sc.wait(lambda d: any(c["name"] == "Go To Program" and c["enabled"] for c in d["controls"]),
                "Go To Program", timeout=90)
        sc.click_control("Go To Program")
        sc.wait(lambda d: d["deck"]["programSource"] == "editedDelay" and d["deck"]["delayState"] == "ON AIR",
                "the delay on air")
        sc.activate(sc.deck_window)
    with sc.step("delay: Tab with a button focused (Go To Program, clicked) is the button's: the mode stays"):
        before = sc.next_dump()
        show.require_true(before["focus"]["widget"] not in (None, "QLineEdit"), f"the focus: {before['focus']}")
        sc.key("Tab")
        sc.wait(lambda d: d["focus"] != before["focus"], "Tab to move the keyboard focus")
        d = sc.deck_key("k")
        show.require_true(d["deck"]["focus"] == before["deck"]["focus"], "Tab switched the mode")
    with sc.step("delay: with the deck focused (Esc out of a text field), Tab switches to Vazaro mode and back"):
        focus_media_search(sc)
        sc.key("Escape")
        sc.wait(lambda d: d["focus"]["text"] is None, "the field to lose the focus")
        mode = sc.next_dump()["deck"]["focus"]
        sc.deck_key("Tab")
        sc.wait(lambda d: d["deck"]["focus"] != mode, "Tab to switch the mode")
        sc.deck_key("Tab")
        sc.wait(lambda d: d["deck"]["focus"] == mode, "Tab to switch it back")
        sc.key("ctrl+alt+1")
    press_rows(sc, DELAY, "delay")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
