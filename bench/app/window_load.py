#!/usr/bin/env python3
"""The whole application in the real window under a show's load: four 1080p59.94 inputs, each
with its own recording, the main recording and Program.mov, the program delay on air at 20 s and
a 1080p59.94 stream to a local nginx (the built-in first preset, edited to Custom RTMP as the
stream scenario does it), with the inspector left on the Stream pane, in the operator suite's
desktop (Xvfb, openbox, a private D-Bus session with gnome-keyring).

The inputs (VELMORANT_WINDOW_SOURCES):
  cards  four simulated cards (VELMORANT_SIMULATED_CARDS=decklink:4);
  mixed  the two test patterns, an SRT input calling a local ffmpeg that sends a 1080p59.94
         H.264 stream (encoded before the run, paced out in real time on the cores the
         application does not use), and the sample file device looping a 1080p59.94 H.264 file.
The application runs on VELMORANT_WINDOW_CPUS (taskset, "7-14" by default); with
VELMORANT_WINDOW_BUSY=1 a busy loop runs on each of those cores too.

Once live it measures for VELMORANT_WINDOW_SECONDS (60): the process's cores and the main
thread's (from /proc; per input beyond the encoders, and beyond the encoders, the decoders and the
simulated cards), the main thread's busy fraction each second and its stalls as the deck's
own monitor counts them (the state dump's "mainThread", the figures Diagnostics shows), the load
average; then it stops recording and reads the pictures each recording lost (the indexes on disk),
the pictures each input recording holds against the time it recorded, and nginx's file: its
pictures against its length (59.94 a second within 0.5 %). Before the application starts and after
it quit, a fixed ProRes encode on each of its cores at once gives the machine's speed (CPU
milliseconds a picture): the host can run this virtual machine slower without any steal to show.

    VELMORANT_WINDOW_SOURCES=mixed VELMORANT_WINDOW_BUSY=1 \\
        bench/app/window_load.py --binary build/velmorant --work /tmp/window-load

Prints one JSON line and a table row. Not a test: nothing here passes or fails but the run itself.
"""
import glob
import json
import os
import re
import subprocess
import sys
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "operator"))
sys.path.insert(0, HERE)

import capacity  # noqa: E402
import harness  # noqa: E402
import scenario_stream  # noqa: E402
import show  # noqa: E402

SOURCES = os.environ.get("VELMORANT_WINDOW_SOURCES", "cards")
SECONDS = float(os.environ.get("VELMORANT_WINDOW_SECONDS", "60"))
CPUS = os.environ.get("VELMORANT_WINDOW_CPUS", "7-14")
BUSY = os.environ.get("VELMORANT_WINDOW_BUSY") == "1"
DELAY_SECONDS = 20
RATE = 60000 / 1001
SRT_ID = "7E57A11E-0000-4000-8000-00000000005A"
# The threads that decode a codec: the delay's (its queue and the decode thread it decodes ahead
# on), the sample file device's and the SRT input's.
DECODER_THREADS = ("programdelay", "programdelaydec", "sample-file", "decode")


def cpu_list(text):
    cores = []
    for part in text.split(","):
        first, _, last = part.partition("-")
        cores += list(range(int(first), int(last or first) + 1))
    return cores


def pattern_configuration():
    c = capacity.capture_configuration()
    c["connection"] = "virtual"
    c["format"]["pixelFormat"] = "yuv422_8bit"
    c["autoDetectFormat"] = False
    c["audioChannels"] = 2
    return c


def mixed_settings(recordings, srt_port, movie):
    """Input 1 the first test pattern; then the second, the SRT caller and the looped file."""
    def device(manufacturer, persistent):
        return {"manufacturer": manufacturer, "persistentID": persistent}

    others = [("Test Pattern 2", device("mock", "test-pattern-2"), pattern_configuration()),
              ("Field cam", device("srt", SRT_ID), capacity.capture_configuration()),
              ("Clip", device("mock", "sample-file"), capacity.capture_configuration())]
    seeded = capacity.settings(1, recordings)
    seeded.update({
        "selectedDeviceID": device("mock", "test-pattern"),
        "captureConfiguration": pattern_configuration(),
        "mockSource": "sampleFile",
        "mockSampleFileURL": str(movie),
        "srtInputs": [{"id": SRT_ID, "name": "Field cam", "mode": {"caller": {"host": "127.0.0.1", "port": srt_port}},
                       "latencyMs": 120, "streamID": ""}],
        "switcherInputs": [{"id": str(uuid.uuid4()).upper(), "deviceID": d, "name": name, "configuration": c}
                           for name, d, c in others],
    })
    return seeded


def encode_test_source(path, seconds, *options):
    """`seconds` of 1080p59.94 H.264 at 8 Mbit/s with AAC sound, of ffmpeg's moving test picture
    and a tone, into `path`; `options` go before the output (its muxer, x264's tuning)."""
    path.parent.mkdir(exist_ok=True)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                    "testsrc2=size=1920x1080:rate=60000/1001", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000",
                    "-t", f"{seconds:g}", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt", "yuv420p",
                    "-b:v", "8M", "-c:a", "aac", "-ac", "2", *options, str(path)], check=True, timeout=1800)
    return path


def make_media(sc):
    """A 10 s 1080p59.94 H.264 movie with sound (the file input), made once per run."""
    return encode_test_source(sc.work / "media" / "clip.mp4", 10)


SENDER_PROGRESS = "srt-sender.progress"


def sender_frames(sc):
    """The pictures the SRT sender has encoded so far (its last progress report), or None."""
    try:
        text = (sc.work / SENDER_PROGRESS).read_text()
    except OSError:
        return None
    frames = [line.partition("=")[2] for line in text.splitlines() if line.startswith("frame=")]
    return int(frames[-1]) if frames and frames[-1].strip().isdigit() else None


def host_steal():
    """The machine's CPU time so far and the part of it the virtual machine's host took."""
    with open("/proc/stat") as f:
        fields = [int(x) for x in f.readline().split()[1:]]
    return sum(fields), fields[7] if len(fields) > 7 else 0


def make_sender_stream(sc):
    """The SRT sender's stream: 1080p59.94 H.264 with sound, encoded before the run (on every
    core) for as long as the scenario streams, so that the sender only paces it out. Encoded as
    it goes, next to the application with its busy loops, it kept every core of this virtual
    machine busy, and its host then took a fifth of the machine's time (steal) from all of it."""
    seconds = SECONDS + 120  # the delay's 20 s to build, the stream's set-up and the quit
    return encode_test_source(sc.work / "media" / "sender.ts", seconds, "-tune", "zerolatency", "-f", "mpegts")


def start_srt_sender(sc, port, stream):
    """ffmpeg listening for the application's SRT caller and sending `stream` in real time, on
    the cores the application does not use: one unbroken stream, as a camera sends (a looped
    file's clock starts again at each loop)."""
    url = f"srt://127.0.0.1:{port}?mode=listener&latency=120000"
    others = sorted(set(range(os.cpu_count() or 1)) - set(cpu_list(CPUS)))
    pin = ["taskset", "-c", ",".join(map(str, others))] if others else []
    sender = subprocess.Popen(pin + ["ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-i", str(stream),
                                     "-c", "copy", "-stats_period", "0.1",
                                     "-progress", str(sc.work / SENDER_PROGRESS),
                                     "-f", "mpegts", url],
                              stdout=subprocess.DEVNULL, stderr=open(sc.work / "srt-sender.stderr", "wb"))
    sc.children.append(sender)
    return sender


def reference_ms_per_picture():
    """The machine's speed: CPU milliseconds a picture of a fixed 1080p ProRes encode takes on one
    thread, one such encode on each of the application's cores at once (on this virtual machine
    threads running side by side slow each other more at some hours than at others). The same
    build's figures move with it, without any steal to show for it."""
    frames = 30
    command = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-threads", "1", "-f", "lavfi", "-i",
               "testsrc2=size=1920x1080:rate=60000/1001", "-frames:v", str(frames), "-c:v", "prores_ks",
               "-profile:v", "2", "-threads", "1", "-f", "null", "-"]
    cores = cpu_list(CPUS)
    before = os.times()
    encodes = [subprocess.Popen(["taskset", "-c", str(core)] + command) for core in cores]
    for encode in encodes:
        encode.wait(timeout=600)
    after = os.times()
    used = (after.children_user - before.children_user) + (after.children_system - before.children_system)
    return round(used * 1000 / (frames * len(cores)), 1)


def pinned_binary(sc):
    """A wrapper that runs the application on the chosen cores (exec: the same process id)."""
    wrapper = sc.work / "velmorant-pinned"
    wrapper.write_text(f"#!/bin/sh\nexec taskset -c {CPUS} {sc.binary} \"$@\"\n")
    wrapper.chmod(0o755)
    return str(wrapper)


def busy_loops(sc):
    loops = []
    for core in cpu_list(CPUS):
        loop = subprocess.Popen(["taskset", "-c", str(core), sys.executable, "-c", "while True: pass"])
        sc.children.append(loop)
        loops.append(loop)
    return loops


def stream_figures(flv):
    """nginx's recording: its pictures, their span by time stamp, and the rate they make."""
    result = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=pts_time",
                             "-of", "csv=p=0", str(flv)], capture_output=True, text=True, timeout=600)
    stamps = sorted(float(line.split(",")[0]) for line in result.stdout.split() if line and line[0].isdigit())
    if len(stamps) < 2:
        return {"pictures": len(stamps)}
    span = stamps[-1] - stamps[0] + 1 / RATE
    return {"pictures": len(stamps), "seconds": round(span, 2), "fps": round(len(stamps) / span, 3),
            "fpsErrorPercent": round((len(stamps) / span - RATE) / RATE * 100, 2),
            "longestGapMs": round(max(b - a for a, b in zip(stamps, stamps[1:])) * 1000, 1)}


def recorded_pictures(recordings):
    """Pictures each index spans (missing ones included), by its folder's name: an input that
    delivers slower than real time spans fewer than the main recording, which Program's clock
    paces."""
    out = {}
    for index in sorted(glob.glob(os.path.join(recordings, "**", "index.json"), recursive=True)):
        folder = os.path.dirname(index)
        name = "Main recording" if os.path.basename(os.path.dirname(folder)) != "Inputs" else \
            "Input " + os.path.basename(folder)
        try:
            with open(index) as f:
                segments = json.load(f).get("segments", [])
        except (OSError, ValueError):
            continue
        out[name] = sum(s["lastFrame"] - s["firstFrame"] + 1 for s in segments)
    return out


def scheduled(pid, tid):
    """(seconds on a core, seconds waiting for one) of a thread, from its schedstat."""
    try:
        with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
            ran, waited, _ = f.read().split()
    except (OSError, ValueError):
        return 0.0, 0.0
    return int(ran) / 1e9, int(waited) / 1e9


def run(sc):
    for tool in ("nginx", "ffmpeg", "ffprobe", "secret-tool", "taskset"):
        if not harness.require(tool):
            return
    speed_before = reference_ms_per_picture()
    port, nginx, nginx_folder, recordings = scenario_stream.nginx_and_recordings(sc)
    if SOURCES == "mixed":
        movie = make_media(sc)
        srt_port = harness.free_port()
        start_srt_sender(sc, srt_port, make_sender_stream(sc))
        seeded = mixed_settings(str(recordings), srt_port, movie)
    else:
        seeded = capacity.settings(4, str(recordings))
        sc.env["VELMORANT_SIMULATED_CARDS"] = "decklink:4"
    seeded.pop("autoStartCapture", None)  # recording starts with the operator's key
    seeded["deck.inspectorOpen"] = True
    path = show.settings_file(sc)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(seeded))
    sc.binary = pinned_binary(sc)
    scenario_stream.DELAY_SECONDS = DELAY_SECONDS
    scenario_stream.delay_on_air(sc)
    scenario_stream.set_up_stream_and_go_live(sc, port, nginx_folder)
    pid = sc.app.process.pid
    d = sc.next_dump()
    show.require_true(len(show.inputs(d)) == 4, f"the inputs: {show.inputs(d)}")
    loops = busy_loops(sc) if BUSY else []

    with sc.step(f"{SECONDS:g} s live, measured" + (", with a busy loop on each of the app's cores" if BUSY else "")):
        time.sleep(3)
        stat, main = f"/proc/{pid}/stat", f"/proc/{pid}/task/{pid}/stat"
        first, first_main, first_threads = capacity.read_stat(stat), capacity.read_stat(main), capacity.threads(pid)
        before = sc.next_dump()["mainThread"]
        first_sched = scheduled(pid, pid)
        load_before = os.getloadavg()
        steal_before, sent_before = host_steal(), sender_frames(sc)
        t0 = time.monotonic()
        busy = []
        while time.monotonic() - t0 < SECONDS:
            time.sleep(1)
            d = sc.state()
            if d:
                busy.append(d["mainThread"]["busy"])
        elapsed = time.monotonic() - t0
        steal_after, sent_after = host_steal(), sender_frames(sc)
        last, last_main, last_threads = capacity.read_stat(stat), capacity.read_stat(main), capacity.threads(pid)
        last_sched = scheduled(pid, pid)
        after = sc.next_dump()
        load_after = os.getloadavg()
    for loop in loops:
        loop.terminate()

    with sc.step("End Stream, stop recording and quit"):
        stream_state = after["deck"]["streamState"]
        sc.activate(sc.deck_window)
        toolbar = sc.control("End Stream")
        sc.key("ctrl+shift+e")
        sc.click_control("End Stream", where=lambda c: (c["x"], c["y"]) != (toolbar["x"], toolbar["y"]))
        sc.wait(lambda d: d["deck"]["streamState"] == "OFFLINE", "the stream ended")
        show.stop_recording(sc)
        show.quit_from_menu(sc)
        nginx.terminate()
        nginx.wait(timeout=30)
    speed_after = reference_ms_per_picture()

    m0, m1 = before, after["mainThread"]
    groups = capacity.group_cores(first_threads, last_threads, elapsed)
    result = {
        "sources": SOURCES, "busyLoops": BUSY, "cpus": CPUS, "seconds": round(elapsed, 1),
        "loadBefore": [round(x, 2) for x in load_before], "loadAfter": [round(x, 2) for x in load_after],
        # The share of the machine's CPU time its host gave to others: a slower machine for the run.
        "hostSteal": round((steal_after[1] - steal_before[1]) / max(steal_after[0] - steal_before[0], 1), 3),
        "referenceMsPerPicture": [speed_before, speed_after],
        "cpuCores": round((last[0] - first[0]) / elapsed, 2),
        "coresByGroup": groups,
        "coresByThread": capacity.name_cores(first_threads, last_threads, elapsed, pid),
        "mainThreadCores": round((last_main[0] - first_main[0]) / elapsed, 3),
        # Time the main thread was ready to run but had no core (the machine's load, not its work).
        "mainThreadWaitingForCore": round((last_sched[1] - first_sched[1]) / elapsed, 3),
        "mainThreadBusyMean": round(sum(busy) / len(busy), 3) if busy else None,
        "mainThreadBusyMax": round(max(busy), 3) if busy else None,
        "stalls50": m1["stalls50"] - m0["stalls50"], "stalls100": m1["stalls100"] - m0["stalls100"],
        # The monitor keeps the longest stall since launch: a longer one than before the window
        # happened in it.
        "longestStallMs": round(m1["longestStallMs"]) if m1["longestStallMs"] > m0["longestStallMs"] else None,
        "longestStallBeforeMs": round(m0["longestStallMs"]),
        "streamState": stream_state,
        "missing": capacity.disk_figures(str(recordings)),
        "recorded": recorded_pictures(str(recordings)),
        "programMovie": bool(list(recordings.rglob("Program.mov"))),
        "programRecording": program_recording(sc.app.log_lines()),
        "stream": stream_figures(nginx_folder / f"{scenario_stream.STREAM_KEY}.flv"),
    }
    if sent_before is not None and sent_after is not None:
        # The SRT sender's own rate: below 59.94 it fell behind real time on its cores, and the
        # SRT input then had fewer pictures to record than Program has ticks.
        result["srtSenderFps"] = round((sent_after - sent_before) / elapsed, 2)
    if SOURCES == "cards":
        # The simulated cards' stepping box tells every picture apart: those lost or recorded
        # twice beyond what each index lists. Program.mov is left out: it holds the delay's
        # first picture for the 20 s the delay builds.
        checked = capacity.picture_check(str(recordings))
        checked.pop("Program", None)
        result["pictureCheck"] = {name: {"lost": c["lost"], "repeated": c["repeated"], "faultsAt": c["faultsAt"]}
                                  for name, c in checked.items()}
    # The encoders: the recordings' ProRes sessions and the stream's thread (its picture
    # conversion and x264, whose slice threads bear its name).
    encoders = groups["encoders"] + result["coresByThread"].get("stream", 0.0)
    result["encoderCores"] = round(encoders, 2)
    result["coresPerInputBeyondEncoders"] = round((result["cpuCores"] - encoders) / 4, 2)
    # The simulated cards draw and copy the pictures a card's own hardware would deliver.
    result["coresPerInputBeyondEncodersAndCards"] = round((result["cpuCores"] - encoders - groups["cards"]) / 4, 2)
    # The decoders: the threads that decode the delay's ProRes and the looped file's and the SRT
    # input's H.264 (with their libavcodec workers, which bear their names), each with its
    # conversion to the deck's pictures.
    decoders = sum(result["coresByThread"].get(name, 0.0) for name in DECODER_THREADS)
    result["decoderCores"] = round(decoders, 2)
    result["coresPerInputBeyondCodecs"] = round((result["cpuCores"] - encoders - decoders - groups["cards"]) / 4, 2)
    print(json.dumps(result), flush=True)
    print(table_row(result), flush=True)
    with open(sc.work.parent / f"window-load-{SOURCES}{'-busy' if BUSY else ''}.json", "w") as f:
        json.dump(result, f, indent=2)


def program_recording(lines):
    """Program.mov's closing line: its frames and the ticks that repeated or skipped a picture
    (repeats include the delay's first picture held while it builds)."""
    pattern = re.compile(r"Program recording finished: (\d+) frames, (\d+) dropped, (\d+) gaps, (\d+) paused, "
                         r"(\d+) repeated, (\d+) skipped")
    for line in reversed(lines):
        if m := pattern.search(line):
            return dict(zip(("frames", "dropped", "gaps", "paused", "repeated", "skipped"), map(int, m.groups())))
    return None


def table_row(r):
    stalls = f"{r['stalls100']} over 100 ms, {r['stalls50']} over 50 ms"
    longest = f"{r['longestStallMs']} ms" if r["longestStallMs"] is not None else \
        f"none above the {r['longestStallBeforeMs']} ms before the window"
    missing = ", ".join(f"{k} {v}" for k, v in r["missing"].items())
    if "srtSenderFps" in r:
        missing += f" (SRT sender {r['srtSenderFps']} fps)"
    s = r["stream"]
    return (f"| {r['sources']}{' + busy loops' if r['busyLoops'] else ''} | {r['cpus']} | "
            f"{r['loadBefore'][0]} → {r['loadAfter'][0]} (host steal {r['hostSteal'] * 100:.0f} %, reference "
            f"{r['referenceMsPerPicture'][0]} → {r['referenceMsPerPicture'][1]} ms) | {r['cpuCores']} "
            f"({r['encoderCores']} enc) | {r['coresPerInputBeyondEncoders']} "
            f"({r['coresPerInputBeyondEncodersAndCards']} without the cards, {r['coresPerInputBeyondCodecs']} beyond "
            f"the codecs, decoders {r['decoderCores']}) | "
            f"{r['mainThreadCores']} (+{r['mainThreadWaitingForCore']} waiting) | "
            f"{r['mainThreadBusyMean'] * 100:.0f} % (max {r['mainThreadBusyMax'] * 100:.0f} %) | "
            f"{stalls}; longest {longest} | {missing} | {s.get('fps')} ({s.get('fpsErrorPercent')} %) |")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
