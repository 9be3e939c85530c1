"""The secret store never takes the application down, and a run that did not quit normally is
told at the next launch. An SRT input added in the real window (Add Input › SRT Input…, a listener
on a free port, a passphrase typed into the sheet) is there after a quit from the menu and a
relaunch, with its passphrase: a caller with it gets in, one with another passphrase is refused.
An SRT input saved with its passphrase (as a run before this one left it:
the input in the settings, the passphrase in the keyring) comes up with that passphrase while the
main loop runs: a caller with it gets in, one with another passphrase is refused. After kill -9
the next launch says the last run did not quit normally and keeps the show; after a run killed
in its first seconds, the next launch restores neither the windows nor the inspector, says so,
and leaves the settings as they were."""
import json
import socket
import subprocess
import sys
from pathlib import Path

import harness
import show

TYPED_NAME = "Stage cam"
TYPED_PASSPHRASE = "stage-cam-passphrase"
INPUT_ID = "6F1C2B0E-8D4A-4F7B-9E21-3A5C7D9B0F12"
PASSPHRASE = "field-cam-passphrase"
SERVICE = "com.torvanel.Velmorant.streamkey"


def settings_file(sc):
    return Path(sc.env["XDG_CONFIG_HOME"]) / "velmorant" / "com.torvanel.Velmorant.json"


def settings(sc):
    return json.loads(settings_file(sc).read_text())


def seed(sc, port):
    """The settings and keyring an earlier run left: its SRT input as input 1, the deck's
    inspector open, and that run ended without quitting after it had started."""
    path = settings_file(sc)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps({
        "showProject.appRunning": True,
        "showProject.launchSettled": True,
        "deck.inspectorOpen": True,
        "selectedDeviceID": {"manufacturer": "srt", "persistentID": INPUT_ID},
        "srtInputs": [{"id": INPUT_ID, "name": "Field cam", "mode": {"listener": {"port": port}},
                       "latencyMs": 120, "streamID": ""}],
    }))
    subprocess.run(["secret-tool", "store", "--label=Velmorant stream key", "user", "srt-input-" + INPUT_ID,
                    "server", SERVICE, "type", "plaintext"], input=PASSPHRASE.encode(), env=sc.env, check=True,
                   timeout=30)


def listening(sc, port):
    """True while something holds the UDP port (the SRT listener binds every address)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.bind(("0.0.0.0", port))
        except OSError:
            return True
    return False


def caller_gets_in(sc, port, passphrase):
    """A short SRT call with this passphrase; true when the listener took the stream."""
    url = f"srt://127.0.0.1:{port}?passphrase={passphrase}&pbkeylen=16&connect_timeout=4000000"
    result = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                             "testsrc=size=320x180:rate=25", "-t", "2", "-c:v", "libx264", "-preset", "ultrafast",
                             "-f", "mpegts", url], env=sc.env, capture_output=True, timeout=60)
    return result.returncode == 0


def focus_to(sc, name, most=12):
    """Moves the keyboard focus with Tab until the field of this accessible name has it."""
    for _ in range(most):
        if sc.next_dump()["focus"]["name"] == name:
            return
        sc.key("Tab")
    raise harness.StepFailed(f"no field {name!r} within {most} presses of Tab")


def fill(sc, name, text):
    focus_to(sc, name)
    sc.key("ctrl+a")
    sc.type(text)
    sc.wait(lambda d: d["focus"]["name"] == name and d["focus"]["text"] == text, f"{text!r} typed into {name}")


def add_srt_input_in_the_sheet(sc, port):
    """Add Input › SRT Input…, the sheet filled as an operator fills it, Add Input."""
    count = len(show.inputs(sc.next_dump()))
    sc.click_control("Add Input")
    sc.click_control("SRT Input…")
    sc.wait(lambda d: d["focus"]["name"] == "Name", "the SRT Input sheet with its Name field focused")
    fill(sc, "Name", TYPED_NAME)
    fill(sc, "Port", str(port))
    fill(sc, "Passphrase", TYPED_PASSPHRASE)
    # The sheet's Add Input stands beside its Cancel; the deck's Add Input tile has the same name.
    cancel = sc.control("Cancel")
    sc.click_control("Add Input", where=lambda c: c["y"] == cancel["y"])
    sc.wait(lambda d: TYPED_NAME in show.inputs(d) and len(show.inputs(d)) == count + 1,
            f"{TYPED_NAME} in the switcher")


def stored_srt_input(sc, name):
    return next((i for i in settings(sc).get("srtInputs", []) if i["name"] == name), None)


def run(sc):
    for tool in ("secret-tool", "ffmpeg"):
        if not harness.require(tool):
            return

    typed_port = harness.free_port()
    with sc.step("Add Input › SRT Input…: a listener on a free port with a typed passphrase, added"):
        sc.launch()
        add_srt_input_in_the_sheet(sc, typed_port)
        stored = stored_srt_input(sc, TYPED_NAME)
        show.require_true(stored and stored["mode"] == {"listener": {"port": typed_port}},
                          f"the stored SRT inputs: {settings(sc).get('srtInputs')}")
        show.require_true(harness.poll(lambda: listening(sc, typed_port), 30), f"no SRT listener on port {typed_port}")
        show.require_true(sc.app.running(), "velmorant ended after the SRT input was added")

    with sc.step("quit from the menu, relaunch: the SRT input is listed and takes only its passphrase"):
        sc.activate(sc.deck_window)
        sc.click_control("File")
        sc.click_control("Quit Velmorant Vazaro")
        show.end_after_quit(sc)
        sc.launch()
        # A clean relaunch starts a new show with no input, and the checklist of a new show over the
        # deck; the SRT input is offered in the Add Input menu again.
        sc.wait_window(r"^Get Ready for the Show$")
        sc.click_control("Done")
        sc.window_gone(r"^Get Ready for the Show$")
        sc.activate(sc.deck_window)
        count = len(show.inputs(sc.next_dump()))
        sc.click_control("Add Input")
        sc.click_control(TYPED_NAME)
        sc.wait(lambda d: TYPED_NAME in show.inputs(d) and len(show.inputs(d)) == count + 1,
                f"{TYPED_NAME} in the switcher again")
        show.require_true(harness.poll(lambda: listening(sc, typed_port), 30), f"no SRT listener on port {typed_port}")
        show.require_true(not caller_gets_in(sc, typed_port, "not-the-passphrase"), "a caller with another passphrase got in")
        show.require_true(caller_gets_in(sc, typed_port, TYPED_PASSPHRASE), "the caller with the typed passphrase was refused")
        show.require_true(sc.app.running(), "velmorant ended")
        show.quit_from_menu(sc)

    port = harness.free_port()
    seed(sc, port)

    with sc.step("an SRT input saved with its passphrase comes up with it, and nothing crashes"):
        sc.launch()
        sc.wait(lambda d: show.alert(d, "Your inputs are back"), "the notice that the show was kept")
        sc.wait_log("Velmorant Vazaro didn't quit normally last time.")
        show.require_true(harness.poll(lambda: listening(sc, port), 30), f"no SRT listener on port {port}")
        show.require_true(not caller_gets_in(sc, port, "not-the-passphrase"), "a caller with another passphrase got in")
        show.require_true(caller_gets_in(sc, port, PASSPHRASE), "the caller with the passphrase was refused")
        show.require_true(sc.app.running(), "velmorant ended")

    with sc.step("kill -9 after the launch has settled: the next launch says so and keeps the show"):
        show.require_true(harness.poll(lambda: settings(sc).get("showProject.launchSettled") is True, 60),
                          "the launch never settled")
        sc.app.kill()
        sc.launch()
        d = sc.wait(lambda d: show.alert(d, "Your inputs are back"), "the notice that the show was kept")
        sc.wait_log("Velmorant Vazaro didn't quit normally last time.")
        show.require_true(not show.alert(d, "Started without restoring windows"), "a settled run counted as a crash while starting")
        show.require_true(harness.poll(lambda: listening(sc, port), 30), "the SRT input did not come back")

    with sc.step("kill -9 while starting: the next launch restores nothing, says so, and deletes nothing"):
        show.require_true(harness.poll(lambda: settings(sc).get("showProject.launchSettled") is True, 60),
                          "the launch never settled")
        sc.app.kill()
        sc.launch(wait_window=False)
        show.require_true(harness.poll(lambda: settings(sc).get("showProject.launchSettled") is False, 30),
                          "the launch did not mark itself as starting")
        sc.app.kill()
        sc.launch()
        sc.wait(lambda d: show.alert(d, "Started without restoring windows"), "the notice of a plain start")
        sc.wait_log("Started without restoring windows")
        kept = settings(sc)
        show.require_true(kept.get("deck.inspectorOpen") is True, "the stored inspector choice was changed")
        show.require_true(kept.get("srtInputs"), "the SRT input was deleted")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
