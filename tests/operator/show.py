"""Operator steps several scenarios share: the show set up as an operator sets it up, through the
deck window's own controls. Coordinates are those of the deck window as openbox places it on the
1920x1080 screen (the first window, centred, its size kept from the settings' defaults)."""
import json
import subprocess

import harness
from harness import StepFailed

# The test pattern at 640x360p25 instead of 1080p59.94, recorded as ProRes 422 Proxy: the recordings
# of a scenario stay small, so many scenarios at once do not fill the drive (the recording pauses
# below its minimum free space).
FPS = 25
WIDTH = 640
SMALL_FORMAT = {"colorspace": "rec709", "frameRate": {"duration": 1, "timescale": FPS}, "height": 360,
                "pixelFormat": "yuv422_8bit", "scanMode": "progressive", "width": WIDTH}


def settings_file(sc):
    return sc.work / "home/.config/velmorant/com.torvanel.Velmorant.json"


def small_pictures(sc):
    """Before the first launch, in the operator's settings: the test pattern's format, and a
    minimum free space of 0.5 GB (a shared build machine's drive has less than the 10 GB default)."""
    path = settings_file(sc)
    path.parent.mkdir(parents=True, exist_ok=True)
    current = json.loads(path.read_text()) if path.exists() else {}
    current["mockFormat"] = SMALL_FORMAT
    current["minimumFreeSpaceGB"] = 0.5
    current["codec"] = "proRes422Proxy"
    path.write_text(json.dumps(current))

def inputs(d):
    return [i["name"] for i in d["switcher"]["inputs"]]


def add_test_pattern(sc):
    """Adds the next test pattern through the Add Input tile's menu."""
    count = len(inputs(sc.next_dump()))
    sc.click_control("Add Input")
    sc.wait(lambda d: any(w["class"] == "QMenu" for w in d["windows"]), "the Add Input menu")
    sc.key("Down", "Return")
    return sc.wait(lambda d: len(inputs(d)) == count + 1, f"input {count + 1} in the switcher")


def make_media_file(path, seconds=6):
    """A short movie with pictures and sound, made with ffmpeg."""
    result = subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                             f"testsrc=size={WIDTH}x360:rate={FPS}:duration={seconds}", "-f", "lavfi", "-i",
                             f"sine=frequency=440:duration={seconds}", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                             "-c:a", "aac", "-shortest", str(path)], capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise StepFailed(f"ffmpeg could not make {path}: {result.stderr.strip()}")
    return path


def add_media(sc, path):
    """Add Media… (Ctrl+Shift+I): the file typed into the open panel's name field."""
    sc.activate(sc.deck_window)
    sc.key("ctrl+shift+i")
    sc.wait(lambda d: any(w["class"] == "QFileDialog" for w in d["windows"]), "the Add Media panel")
    sc.wait(lambda d: d["focus"]["widget"] == "QLineEdit", "the panel's name field focused")
    sc.type(str(path))
    sc.key("Return")
    sc.wait_log("Media import: added 1", "the media imported")
    sc.wait(lambda d: not any(w["class"] == "QFileDialog" for w in d["windows"]), "the panel to close")


def add_media_input(sc, name):
    """The Add Input tile's menu › Video or Still › the medium."""
    count = len(inputs(sc.next_dump()))
    sc.click_control("Add Input")
    sc.click_control("Video or Still")
    sc.click_control(name)
    return sc.wait(lambda d: len(inputs(d)) == count + 1, f"{name} as input {count + 1}")


# The fader's handle of a mixer strip at 0 dB, from the strip's Solo button, in screen pixels.
FADER_RIGHT_OF_SOLO = 31
FADER_BELOW_SOLO = 8


def pull_fader_down(sc, name):
    """Opens the Audio Mixer and drags the fader of the input named `name` down by 30 pixels."""
    if not any(c["name"] == f"Solo {name}" for c in sc.next_dump()["controls"]):
        sc.click_control("Show the Audio Mixer")
    solo = sc.control(f"Solo {name}", f"the mixer's strip of {name}")
    handle = (solo["x"] + FADER_RIGHT_OF_SOLO, solo["y"] + FADER_BELOW_SOLO)
    sc.x("mousemove", str(handle[0]), str(handle[1]), "mousedown", "1")
    sc.x("mousemove", str(handle[0]), str(handle[1] + 30), "mouseup", "1")
    return sc.wait(lambda d: next(i for i in d["switcher"]["inputs"] if i["name"] == name)["gainDB"] < -1,
                   f"the fader of {name} down")


def start_recording(sc):
    sc.activate(sc.deck_window)
    sc.key("ctrl+shift+r")
    return sc.wait(lambda d: d["recording"] and d["deck"]["liveFrame"] is not None, "recording to start")


def stop_recording(sc):
    sc.activate(sc.deck_window)
    sc.key("ctrl+shift+r")
    return sc.wait(lambda d: not d["recording"], "recording to stop")


SAVE_QUESTION = "Save this show as a project before quitting?"


def end_stream(sc):
    """End Stream… (Ctrl+Shift+E) and the question's End Stream; returns when the stream is offline."""
    sc.activate(sc.deck_window)
    toolbar = sc.control("End Stream")
    sc.key("ctrl+shift+e")
    sc.click_control("End Stream", where=lambda c: (c["x"], c["y"]) != (toolbar["x"], toolbar["y"]))
    sc.wait(lambda d: d["deck"]["streamState"] == "OFFLINE", "the stream ended")


def quit_from_menu(sc):
    """File › Quit from the deck window; the application must end normally."""
    sc.activate(sc.deck_window)
    sc.key("ctrl+q")
    end_after_quit(sc)


def save_question_shown(d):
    return SAVE_QUESTION in [t["text"] for t in d["texts"]]


def end_after_quit(sc, answer="Don't Save"):
    """Waits until the application ends after a quit was asked for; the question whether to save
    an unsaved show, when it comes, is answered with `answer`."""
    def ended_or_asked():
        if not sc.app.running():
            return "ended"
        d = sc.app.state()
        return "asked" if d and save_question_shown(d) else None

    if harness.poll(ended_or_asked, 30) == "asked":
        sc.click_control(answer)
    code = sc.quit_app()
    require_true(code == 0, f"velmorant quit with {code}")


def recorded_seconds(sc, seconds):
    """Waits until the recording holds this many seconds."""
    first = sc.next_dump()["deck"]["liveFrame"] or 0
    return sc.wait(lambda d: (d["deck"]["liveFrame"] or 0) - first >= seconds * FPS, f"{seconds} s recorded",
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


def toggle_program_delay(sc):
    sc.click_control("Program Delay")


def choose_from_menu(sc, control, downs):
    """Opens a control's menu and picks its item so many rows down."""
    sc.click_control(control)
    sc.wait(lambda d: any(w["class"] == "QMenu" for w in d["windows"]), f"the menu of {control}")
    sc.key(*["Down"] * downs, "Return")
    sc.wait(lambda d: not any(w["class"] == "QMenu" for w in d["windows"]), f"the menu of {control} to close")


def dip_for_one_second(sc):
    """The transition menu: Dip (second row), then 1 s (eighth row: five kinds, then 0.25 s, 0.5 s)."""
    choose_from_menu(sc, "Transition and length", 2)
    choose_from_menu(sc, "Transition and length", 8)
    return sc.control("Auto transition, Dip, 1 s", "the Auto button to read Dip, 1 s")


def choose_from_project_menu(sc, item):
    """The project button at the top left and one item of its menu."""
    project = next(c["name"] for c in sc.next_dump()["controls"] if c["name"].startswith("Project "))
    sc.click_control(project)
    sc.click_control(item)


def texts(d, window="Velmorant"):
    """The words the deck window shows: its labels and the accessible names of its painted views."""
    return [t["text"] for t in d["texts"] if t["window"].startswith(window)]


def program_chip(d):
    """The Program monitor's outputs chip ("Program is streaming, recorded (Program.mov)"), if shown."""
    return next((t for t in texts(d) if t.startswith("Program is ")), None)


def choose_recording_drive(sc, name):
    """Recordings (Ctrl+Alt+3) › Change Drive… › the drive of this name ("System", a mount's name)."""
    sc.activate(sc.deck_window)
    sc.key("ctrl+alt+3")
    sc.click_control("Change Drive\u2026")
    prefix = name + " \u2014 "
    d = sc.wait(lambda d: any(c["name"].startswith(prefix) for c in d["controls"]), f"{name} in the drive menu")
    sc.click_control(next(c["name"] for c in d["controls"] if c["name"].startswith(prefix)))
    sc.wait(lambda d: not any(w["class"] == "QMenu" for w in d["windows"]), "the drive menu to close")
