"""Operator steps several scenarios share: the show set up as an operator sets it up, through the
deck window's own controls. Coordinates are those of the deck window as openbox places it on the
1920x1080 screen (the first window, centred, its size kept from the settings' defaults)."""
from harness import StepFailed

ADD_INPUT_TILE = {1: (376, 589), 2: (502, 589)}


def inputs(d):
    return [i["name"] for i in d["switcher"]["inputs"]]


def add_test_pattern(sc):
    """Adds the next test pattern through the Add Input tile's menu."""
    count = len(inputs(sc.next_dump()))
    sc.click(*ADD_INPUT_TILE[count])
    sc.wait(lambda d: any(w["class"] == "QMenu" for w in d["windows"]), "the Add Input menu")
    sc.key("Down", "Return")
    return sc.wait(lambda d: len(inputs(d)) == count + 1, f"input {count + 1} in the switcher")


def start_recording(sc):
    sc.activate(sc.deck_window)
    sc.key("ctrl+shift+r")
    return sc.wait(lambda d: d["recording"] and d["deck"]["liveFrame"] is not None, "recording to start")


def recorded_seconds(sc, seconds):
    """Waits until the recording holds this many seconds."""
    first = sc.next_dump()["deck"]["liveFrame"] or 0
    return sc.wait(lambda d: (d["deck"]["liveFrame"] or 0) - first >= seconds * 59, f"{seconds} s recorded",
                   timeout=seconds * 4 + 30)


def alert(d, title):
    return title in d["alerts"]


def window_titles(d):
    return [w["title"] for w in d["windows"]]


def active_title(d):
    return d["focus"]["window"]


def require_true(value, what):
    if not value:
        raise StepFailed(what)
