"""A delayed Program streamed to a local nginx with the RTMP module, as an operator sets it up in the
real window: the program delay at 10 s with the minimum safety at its default, recording, the
delayed Program on air with Go To Program, Set Up Stream… with a custom RTMP server and a stream key
typed into the form (the key goes to the secret store), Go Live, two minutes on air, End Stream and
quit. Then, from outside: the application never went down, nginx's recording holds video and audio
that start together and last the two minutes, and neither it nor Program.mov has a frozen stretch
from the moment Program went on air (ffmpeg's freezedetect): a delay set under the minimum safety
is built to the minimum and its margin before Go To Program is offered, so Program never starts
in a safety hold."""
import datetime
import json
import re
import socket
import subprocess
import sys
import time

import harness
import scenario_show
import show

DELAY_SECONDS = 10
ON_AIR_SECONDS = 120
# Program.mov is judged from this long after Go To Program: the picture that stood while the delay
# built may still be in its first frames after the log line.
GO_SLACK_SECONDS = 0.2
STREAM_KEY = "operator-show-key"
KEY_SERVICE = "com.torvanel.Velmorant.streamkey"
FREEZE = "freezedetect=n=0.003:d=0.4"


def start_nginx(sc, port):
    """nginx in the scratch folder, recording every stream of the application "live" there."""
    folder = sc.work / "nginx"
    folder.mkdir()
    conf = folder / "nginx.conf"
    conf.write_text(f"""load_module /usr/lib/nginx/modules/ngx_rtmp_module.so;
daemon off;
master_process off;
worker_processes 1;
error_log {folder}/error.log info;
pid {folder}/nginx.pid;
events {{ worker_connections 64; }}
rtmp {{
    server {{
        listen 127.0.0.1:{port};
        application live {{ live on; record all; record_path {folder}; record_unique off; }}
    }}
}}
""")
    nginx = subprocess.Popen(["nginx", "-p", str(folder), "-e", str(folder / "error.log"), "-c", str(conf)],
                             stdout=subprocess.DEVNULL, stderr=open(folder / "nginx.stderr", "wb"))
    sc.children.append(nginx)

    def listening():
        if nginx.poll() is not None:
            raise harness.StepFailed(f"nginx exited with {nginx.returncode} (see {folder}/error.log)")
        with socket.socket() as probe:
            return probe.connect_ex(("127.0.0.1", port)) == 0

    show.require_true(harness.poll(listening, 30), f"nginx does not listen on 127.0.0.1:{port}")
    return nginx, folder


def nginx_and_recordings(sc):
    """nginx on a free port, and an empty recordings folder: (port, nginx, its folder, recordings)."""
    port = harness.free_port()
    nginx, folder = start_nginx(sc, port)
    recordings = sc.work / "recordings"
    recordings.mkdir()
    return port, nginx, folder, recordings


def focus_class(sc):
    return sc.next_dump()["focus"]["widget"]


def tab_to(sc, widget_class, most=12):
    """Moves the keyboard focus with Tab until a widget of this class has it."""
    for _ in range(most):
        sc.key("Tab")
        if focus_class(sc) == widget_class:
            return
    raise harness.StepFailed(f"no {widget_class} within {most} presses of Tab")


def still(sc, name):
    """A control once it stands in the same place in three fresh dumps (the pane is laid out)."""
    sc.control(name)

    def settled():
        places = [next(c for c in sc.next_dump()["controls"] if c["name"] == name) for _ in range(3)]
        return places[-1] if len({(c["x"], c["y"]) for c in places}) == 1 else None

    found = harness.poll(settled, harness.DEFAULT_TIMEOUT)
    show.require_true(found, f"the control {name!r} did not stand still")
    return found


def freezes(path, start):
    """ffmpeg's freezedetect over the video from `start` seconds on: the list of (start, duration)."""
    result = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-ss", str(start), "-i", str(path), "-vf", FREEZE,
                             "-map", "0:v", "-f", "null", "-"], capture_output=True, text=True, timeout=600)
    show.require_true(result.returncode == 0, f"ffmpeg freezedetect {path}: {result.stderr[-2000:]}")
    starts = [float(v) for v in re.findall(r"freeze_start: ([0-9.]+)", result.stderr)]
    lengths = [float(v) for v in re.findall(r"freeze_duration: ([0-9.]+)", result.stderr)]
    return [(s + start, lengths[i] if i < len(lengths) else None) for i, s in enumerate(starts)]


def logged_at(sc, text):
    """The time stamp of the first log line holding `text`."""
    line = sc.wait_log(text)
    return datetime.datetime.fromisoformat(line.split(" ", 1)[0].replace("Z", "+00:00"))


def delay_on_air(sc):
    """Launched on the settings written so far with the delay at DELAY_SECONDS: input 1 live,
    the program delay on, recording, and the delayed Program on air. Returns when recording and
    where in Program.mov the delayed Program went on air (seconds from its start, by the log's
own clock)."""
    with sc.step("the program delay at 10 s, the minimum safety at its default, recording"):
        path = show.settings_file(sc)
        seeded = json.loads(path.read_text())
        seeded["programDelaySeconds"] = DELAY_SECONDS
        path.write_text(json.dumps(seeded))
        sc.launch()
        # The test pattern from Preview to the switcher's live output, which the delay carries.
        sc.wait(lambda d: d["switcher"]["preview"] == show.inputs(d)[0], "the test pattern in Preview")
        sc.deck_key("c")
        sc.wait(lambda d: d["switcher"]["live"] == show.inputs(d)[0], "the test pattern live")
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"] and d["deck"]["delaySeconds"] == DELAY_SECONDS,
                f"the program delay on at {DELAY_SECONDS} s")
        show.start_recording(sc)

    with sc.step("Go To Program puts the delayed Program on air"):
        sc.wait(lambda d: any(c["name"] == "Go To Program" and c["enabled"] for c in d["controls"]),
                "Go To Program", timeout=90)
        sc.click_control("Go To Program")
        sc.wait(lambda d: d["deck"]["programSource"] == "editedDelay" and d["deck"]["delayState"] == "ON AIR",
                "the delay on air")
        # Where Program went on air in Program.mov, from the log's own clock.
        on_air_in_program = (logged_at(sc, "Go To Program at ISO frame") -
                             logged_at(sc, "Program recording started")).total_seconds()
    return on_air_in_program


def set_up_stream_and_go_live(sc, port, nginx_folder):
    """Set Up Stream… with a custom RTMP server at nginx and a typed stream key, then Go Live;
    returns when nginx records the stream, with that time and the recording's file."""
    with sc.step("Set Up Stream…: Custom RTMP to the local nginx, saved, with a stream key"):
        sc.activate(sc.deck_window)
        sc.click_control("Set Up Stream\u2026")
        # The Name and Service rows stand under Duplicate; the deck takes the keys from a closed
        # menu, so the Service menu is opened with the pointer.
        duplicate = still(sc, "Duplicate")
        sc.click(duplicate["x"] + duplicate["width"] * 2, duplicate["y"] + 30)
        sc.wait(lambda d: d["focus"]["widget"] == "QLineEdit" and d["focus"]["text"], "the preset's Name field focused")
        sc.click(duplicate["x"] + duplicate["width"] * 2, duplicate["y"] + 58)
        sc.wait(lambda d: any("ComboBox" in w["class"] for w in d["windows"]), "the Service list open")
        sc.key("Down", "Return")
        sc.wait(lambda d: not any(c["name"] in ("Server", "Open YouTube Studio") for c in d["controls"]),
                "Custom RTMP chosen")
        url = f"rtmp://127.0.0.1:{port}/live"
        tab_to(sc, "QLineEdit")
        sc.key("ctrl+a")
        sc.type(url)
        sc.wait(lambda d: d["focus"]["text"] == url, "the server URL typed")
        # Tab to Save Changes scrolls it into the pane's view; the deck would take a space.
        tab_to(sc, "QPushButton")
        sc.click_control("Save Changes")
        sc.wait(lambda d: not any(c["name"] == "Save Changes" and c["enabled"] for c in d["controls"]),
                "the destination saved")
        # Tab until the key's row is in the pane's view (the scroll area follows the focus), then click
        # the key field, which stands just left of its reveal button.
        bottom = sc.control("Test Connection")["y"] - 20
        for _ in range(12):
            reveal = next(c for c in sc.next_dump()["controls"] if c["name"] == "Show Stream Key")
            if reveal["y"] < bottom:
                break
            sc.key("Tab")
        show.require_true(reveal["y"] < bottom, f"the stream key row stays out of view: {reveal}")
        sc.click_control("Show Stream Key", offset=-reveal["width"])
        sc.wait(lambda d: d["focus"]["widget"] == "QLineEdit" and d["focus"]["text"] == "", "the empty key field")
        sc.type(STREAM_KEY)
        sc.key("Return")

        def stored():
            found = subprocess.run(["secret-tool", "search", "--all", "server", KEY_SERVICE], env=sc.env,
                                   capture_output=True, text=True, timeout=30)
            return f"secret = {STREAM_KEY}" in found.stdout

        show.require_true(harness.poll(stored, 30), "the stream key is not in the secret store")
        show.require_true(sc.app.running(), "velmorant ended after the stream key was saved")

    with sc.step("Go Live: the stream is live at nginx"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+g")
        sheet = sc.wait_window(r"^Go Live$")
        sc.activate(sheet)
        sc.key("Return")
        sc.wait(lambda d: d["deck"]["streamState"] == "LIVE", "the stream live", timeout=60)
        streamed_began = time.monotonic()
        flv = nginx_folder / f"{STREAM_KEY}.flv"
        show.require_true(harness.poll(lambda: flv.exists() and flv.stat().st_size > 0, 30),
                          f"nginx records no {flv.name}: {sorted(p.name for p in nginx_folder.iterdir())}")
    return streamed_began, flv


def run(sc):
    for tool in ("nginx", "ffmpeg", "ffprobe", "secret-tool"):
        if not harness.require(tool):
            return
    port = harness.free_port()
    nginx, nginx_folder = start_nginx(sc, port)
    show.small_pictures(sc)
    on_air_in_program = delay_on_air(sc)
    streamed_began, flv = set_up_stream_and_go_live(sc, port, nginx_folder)

    with sc.step(f"{ON_AIR_SECONDS} s on air with the delay at {DELAY_SECONDS} s"):
        while time.monotonic() - streamed_began < ON_AIR_SECONDS:
            d = sc.wait(lambda d: True, "the state dump")
            show.require_true(d["deck"]["streamState"] == "LIVE", f"the stream is {d['deck']['streamState']}")
            time.sleep(1)
        d = sc.next_dump()
        print(f"      delay {d['deck']['delaySeconds']} s, {d['deck']['delayState']}, Program {d['deck']['programSource']}")

    with sc.step("End Stream, stop recording and quit"):
        show.end_stream(sc)
        folder = scenario_show.session_folder(sc)
        program = folder / "Program.mov"
        show.stop_recording(sc)
        show.quit_from_menu(sc)
        nginx.terminate()
        nginx.wait(timeout=30)

    with sc.step("nginx's recording: video and audio that start together, two minutes long"):
        probe = scenario_show.ffprobe(flv)
        streams = {s["codec_type"]: s for s in probe["streams"]}
        show.require_true({"video", "audio"} <= set(streams), f"{flv.name} streams: {probe['streams']}")
        duration = float(probe["format"]["duration"])
        show.require_true(duration >= ON_AIR_SECONDS - 20, f"{flv.name} holds {duration:.1f} s")
        gap = abs(float(streams["video"]["start_time"]) - float(streams["audio"]["start_time"]))
        print(f"      {flv.name}: {duration:.1f} s, audio and video start {gap * 1000:.0f} ms apart")
        show.require_true(gap <= 0.1, f"audio and video start {gap * 1000:.0f} ms apart")

    with sc.step("no frozen stretch in the stream at nginx from its start"):
        found = freezes(flv, 0)
        print(f"      {flv.name}: {len(found)} frozen stretches: {found[:20]}")
        show.require_true(not found, f"{len(found)} frozen stretches in the stream: {found[:20]}")

    with sc.step("no frozen stretch in Program.mov from Go To Program on"):
        show.require_true(program.exists(), f"no Program.mov in {folder}")
        start = on_air_in_program + GO_SLACK_SECONDS
        found = freezes(program, start)
        print(f"      Program.mov: {len(found)} frozen stretches after {start:.0f} s: {found[:20]}")
        show.require_true(not found, f"{len(found)} frozen stretches in Program.mov: {found[:20]}")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
