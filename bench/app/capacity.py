#!/usr/bin/env python3
"""Capacity of the whole application: the real velmorant, offscreen, recording N simulated
1080p59.94 DeckLink inputs (VELMORANT_SIMULATED_CARDS=decklink:N) with each input's own
recording and Program on, in a fresh home with its own settings.

It reports, over the measured window: the process's CPU in cores and the main thread's (from
/proc/PID/stat and /proc/PID/task/PID/stat), the RSS (mean and last), the load average, and the
pictures each recording lost: the application's own figures (its performance report's
"droppedByRecording") beside the missing frames of each session folder index on disk.

    bench/app/capacity.py [--inputs 1 4 8] [--seconds 60] [--cpus 0-7] [--soak] [--no-picture-check]

The picture check reads back every picture of every recording (each input's own, the main
one, Program.mov) and finds the simulated card's stepping box in it: from one picture to the
next the box steps once per frame number through its cycle of 8, so a step other than the
frame numbers between two recorded pictures (the index's listed holes taken out) is a picture
lost or recorded twice beyond what the index lists. Program.mov steps once per slot. Steps of
4 are unclear; 8 lost in a row are invisible.

--delay turns the program delay on. --soak runs one count (the last of --inputs) for 30 minutes and reports the RSS each minute and
its change between minute 10 and minute 30. Figures go to stdout as a table and, with --json,
to a file. Not a test: nothing here passes or fails but the run itself.
"""
import argparse
import glob
import urllib.parse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import uuid

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_ID = "com.torvanel.Velmorant"
TICKS = os.sysconf("SC_CLK_TCK")
PAGE = os.sysconf("SC_PAGE_SIZE")


def capture_configuration():
    return {
        "connection": "sdi",
        "format": {"width": 1920, "height": 1080, "frameRate": {"duration": 1001, "timescale": 60000},
                   "scanMode": "progressive", "pixelFormat": "yuv422_10bit", "colorspace": "rec709"},
        "autoDetectFormat": True,
        "audioChannels": 8,
        "audioBitDepth": 32,
    }


def device(n):
    # The simulated cards' persistent IDs are 0x5100 + n, written in hexadecimal.
    return {"manufacturer": "blackmagic", "persistentID": format(0x5100 + n, "x")}


def settings(inputs, recordings, delay=False, buffer=120):
    """Input 1 is the primary input (the selected device); inputs 2… are switcher inputs."""
    return {
        # A launch after a run that did not quit keeps its show; any other starts from a clean one.
        "showProject.appRunning": True,
        "selectedDeviceID": device(1),
        "captureConfiguration": capture_configuration(),
        "autoStartCapture": True,
        "switcherInputs": [{"id": str(uuid.uuid4()).upper(), "deviceID": device(n), "name": f"Camera {n}",
                            "configuration": capture_configuration()} for n in range(2, inputs + 1)],
        "recordInputs": True,
        "recordProgramOutput": True,
        "recordingRootURL": recordings,
        "minimumFreeSpaceGB": 1,
        "bufferDurationSeconds": buffer,
        "programDelayEnabled": delay,
    }


def read_stat(path):
    """(utime + stime in seconds, RSS bytes) of a /proc stat file, or None once it is gone."""
    try:
        with open(path) as f:
            text = f.read()
    except OSError:
        return None
    fields = text[text.rindex(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / TICKS, int(fields[21]) * PAGE


# Threads by what they do, by name: the encoders (the ProRes sessions and their slice workers,
# named "rows-N" like the shared row workers, which they outnumber), the card callbacks (the
# simulated driver's delivery threads, which also run our capture bridge's one copy of each
# picture, and its clock), and the rest of the application.
def thread_group(name):
    if name.startswith("prores") or name.startswith("rows-") or name in ("encoder", "x264", "x265"):
        return "encoders"
    if name in ("sim", "decklink.feed"):
        return "cards"
    return "rest"


def threads(pid):
    """CPU seconds by thread id, with each thread's group and name."""
    out = {}
    for task in glob.glob(f"/proc/{pid}/task/*"):
        try:
            with open(os.path.join(task, "comm")) as f:
                name = f.read().strip()
        except OSError:
            continue
        stat = read_stat(os.path.join(task, "stat"))
        if stat:
            out[os.path.basename(task)] = (thread_group(name), stat[0], name)
    return out


def group_cores(before, after, seconds):
    cores = {"encoders": 0.0, "cards": 0.0, "rest": 0.0}
    for tid, (group, cpu, _) in after.items():
        cores[group] += cpu - before.get(tid, (group, 0.0, ""))[1]
    return {k: round(v / seconds, 2) for k, v in cores.items()}


def name_cores(before, after, seconds, main):
    """Cores by thread name (the main thread as "main"), the busiest first, those above 0.005."""
    cores = {}
    for tid, (_, cpu, name) in after.items():
        key = "main" if tid == str(main) else name
        cores[key] = cores.get(key, 0.0) + cpu - before.get(tid, ("", 0.0, ""))[1]
    return {k: round(v / seconds, 3) for k, v in sorted(cores.items(), key=lambda kv: -kv[1]) if v / seconds > 0.005}


def missing_frames(index_file):
    try:
        with open(index_file) as f:
            index = json.load(f)
    except (OSError, ValueError):
        return None
    return sum(last - first + 1 for segment in index.get("segments", [])
               for first, last in segment.get("missingFrames", []))


def recording_name(folder):
    """The name the application gives the recording in a session folder or an input's folder."""
    if os.path.basename(os.path.dirname(folder)) != "Inputs":
        return "Main recording"
    return "Input " + os.path.basename(folder)


def disk_figures(recordings):
    """Missing frames of each index under the recordings folder, by its folder's name."""
    out = {}
    for index in sorted(glob.glob(os.path.join(recordings, "**", "index.json"), recursive=True)):
        out[recording_name(os.path.dirname(index))] = missing_frames(index)
    return out


# The simulated card's picture: a white box of a sixth of the height, centred on the line at a
# third of the height, at x = (width - box) * cycle / 7 for the picture's place in the cycle of 8.
CYCLE = 8
WIDTH, HEIGHT = 1920, 1080
BOX = HEIGHT // 6


def box_steps(movie):
    """The place in the cycle of every picture of a movie, in order (None where no box shows)."""
    line = HEIGHT // 3
    # Every coded picture once: without passthrough ffmpeg repeats pictures to fill the gaps
    # a recording leaves for its missing frames, which would read as pictures recorded twice.
    command = ["ffmpeg", "-v", "error", "-i", movie, "-an", "-fps_mode", "passthrough", "-vf",
               f"scale={WIDTH}:{HEIGHT},crop={WIDTH}:1:0:{line},format=gray", "-f", "rawvideo", "-"]
    try:
        data = subprocess.run(command, capture_output=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    out = []
    for k in range(len(data) // WIDTH):
        row = data[k * WIDTH:(k + 1) * WIDTH]
        x = next((i for i, v in enumerate(row) if v > 220), None)
        out.append(None if x is None else round(x * (CYCLE - 1) / (WIDTH - BOX)))
    return out


def step_faults(numbered):
    """(lost, repeated, unclear, the first frame numbers at a fault) over (frame number, place in
    the cycle) pairs in order."""
    lost = repeated = unclear = 0
    at = []
    for (f1, c1), (f2, c2) in zip(numbered, numbered[1:]):
        if c1 is None or c2 is None:
            continue
        off = (c2 - c1 - (f2 - f1)) % CYCLE
        if off == 0:
            continue
        if len(at) < 12:
            at.append(f2)
        if off < CYCLE // 2:
            lost += off
        elif off > CYCLE // 2:
            repeated += CYCLE - off
        else:
            unclear += 1
    return lost, repeated, unclear, at


def picture_check(recordings):
    """Per recording: pictures read back, and those lost or recorded twice beyond the index."""
    out = {}
    for index_file in sorted(glob.glob(os.path.join(recordings, "**", "index.json"), recursive=True)):
        folder = os.path.dirname(index_file)
        name = recording_name(folder)
        with open(index_file) as f:
            segments = sorted(json.load(f).get("segments", []), key=lambda s: s["firstFrame"])
        numbered, mismatched = [], 0
        for segment in segments:
            missing = set()
            for first, last in segment.get("missingFrames", []):
                missing.update(range(first, last + 1))
            frames = [n for n in range(segment["firstFrame"], segment["lastFrame"] + 1) if n not in missing]
            path = os.path.join(folder, os.path.basename(urllib.parse.unquote(urllib.parse.urlparse(segment["url"]).path)))
            steps = box_steps(path) if os.path.exists(path) else None
            if steps is None:
                continue
            if len(steps) != len(frames):
                mismatched += 1
            numbered.extend(zip(frames, steps))
        lost, repeated, unclear, at = step_faults(numbered)
        out[name] = {"pictures": len(numbered), "lost": lost, "repeated": repeated, "unclear": unclear,
                     "segmentsNotAsIndexed": mismatched, "faultsAt": at,
                     "firstFrame": numbered[0][0] if numbered else None}
    for movie in glob.glob(os.path.join(recordings, "**", "Program.mov"), recursive=True):
        steps = box_steps(movie) or []
        lost, repeated, unclear, at = step_faults(list(enumerate(steps)))
        out["Program"] = {"pictures": len(steps), "lost": lost, "repeated": repeated, "unclear": unclear,
                          "faultsAt": at}
    return out


def run(binary, inputs, seconds, settle, cpus, sample_every, keep, delay, buffer, check_pictures=True):
    root = tempfile.mkdtemp(prefix=f"velmorant-capacity-{inputs}-")
    env = dict(os.environ)
    for key, sub in (("HOME", "home"), ("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                     ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime"), ("TMPDIR", "tmp")):
        env[key] = os.path.join(root, sub)
        os.makedirs(env[key], mode=0o700)
    recordings = os.path.join(root, "recordings")
    os.makedirs(recordings)
    os.makedirs(os.path.join(env["XDG_CONFIG_HOME"], "velmorant"))
    with open(os.path.join(env["XDG_CONFIG_HOME"], "velmorant", APP_ID + ".json"), "w") as f:
        json.dump(settings(inputs, recordings, delay, buffer), f, indent=2)
    env["VELMORANT_SIMULATED_CARDS"] = f"decklink:{inputs}"
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.pop("CI", None)
    report = os.path.join(root, "perf-report.json")
    # The performance report measures its own window once a picture shows, then quits the
    # application without the quit question; ours starts `settle` seconds after launch.
    command = [binary, "-VelmorantPerfReport", report, "-VelmorantPerfSeconds", str(settle + seconds)]
    if cpus:
        command = ["taskset", "-c", cpus] + command
    log = open(os.path.join(root, "app.log"), "w")
    process = subprocess.Popen(command, env=env, stdout=log, stderr=subprocess.STDOUT)
    pid = process.pid  # taskset execs the application in the same process
    stat, main = f"/proc/{pid}/stat", f"/proc/{pid}/task/{pid}/stat"
    start = time.monotonic()
    time.sleep(settle)
    first, first_main, first_threads = read_stat(stat), read_stat(main), threads(pid)
    load_before = os.getloadavg()
    t0 = time.monotonic()
    samples = []
    least_free = shutil.disk_usage(recordings).free
    while time.monotonic() - t0 < seconds and process.poll() is None:
        time.sleep(sample_every)
        least_free = min(least_free, shutil.disk_usage(recordings).free)
        now, now_main = read_stat(stat), read_stat(main)
        if not now:
            break
        samples.append((time.monotonic() - t0, now[0], now[1], now_main[0] if now_main else 0.0))
    elapsed = time.monotonic() - t0
    last = read_stat(stat)
    last_main = read_stat(main)
    last_threads = threads(pid)
    load_after = os.getloadavg()
    try:
        process.wait(timeout=max(60, settle + seconds + 90 - (time.monotonic() - start)))
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait()
    log.close()
    result = {"inputs": inputs, "cpus": cpus, "seconds": round(elapsed, 1), "exit": process.returncode,
              "loadBefore": [round(x, 2) for x in load_before], "loadAfter": [round(x, 2) for x in load_after],
              "folder": root, "leastFreeGB": round(least_free / 1e9, 1)}
    if first and last and samples:
        result["cpuCores"] = round((last[0] - first[0]) / elapsed, 2)
        result["coresByGroup"] = group_cores(first_threads, last_threads, elapsed)
        result["coresByThread"] = name_cores(first_threads, last_threads, elapsed, pid)
        result["mainThread"] = round((last_main[0] - first_main[0]) / elapsed, 3) if first_main and last_main else None
        result["rssMB"] = round(sum(s[2] for s in samples) / len(samples) / 1e6)
        result["rssLastMB"] = round(samples[-1][2] / 1e6)
        result["rssByMinuteMB"] = [round(s[2] / 1e6) for s in samples if int(s[0]) % 60 < sample_every]
    try:
        with open(report) as f:
            perf = json.load(f)
        result["appDropped"] = perf.get("droppedFrames")
        result["appDroppedByRecording"] = perf.get("droppedByRecording")
        result["appMainThreadBusy"] = perf.get("busyFraction")
        result["appStalls50"] = perf.get("stalls50")
        result["appGapFrames"] = perf.get("gapFrames")
        result["appPausedFrames"] = perf.get("pausedFrames")
    except (OSError, ValueError):
        result["appDropped"] = None
    result["diskMissing"] = disk_figures(recordings)
    result["programMovie"] = bool(glob.glob(os.path.join(recordings, "**", "Program.mov"), recursive=True))
    if check_pictures:
        result["pictureCheck"] = picture_check(recordings)
    if not keep:
        shutil.rmtree(os.path.join(root, "recordings"), ignore_errors=True)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--binary", default=os.path.join(REPO, "build", "velmorant"))
    parser.add_argument("--inputs", type=int, nargs="+", default=[1, 4, 8])
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--settle", type=float, default=15, help="seconds after launch before measuring")
    parser.add_argument("--cpus", default="0-7", help="taskset CPU list; empty for none")
    parser.add_argument("--soak", action="store_true", help="one run of 30 minutes (the last --inputs)")
    parser.add_argument("--keep", action="store_true", help="keep the recordings")
    parser.add_argument("--delay", action="store_true", help="with the program delay on")
    # Eight inputs with their own recordings and Program write about 10 GB a minute: the rolling
    # buffer keeps the drive from filling (a full drive halts recording and counts drops).
    parser.add_argument("--buffer", type=float, default=120, help="the recording buffer in seconds")
    parser.add_argument("--json", help="write the results here too")
    parser.add_argument("--no-picture-check", action="store_true", help="do not read the pictures back")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit(f"{args.binary} is not built (cmake --build build --target velmorant)")
    counts = [args.inputs[-1]] if args.soak else args.inputs
    seconds = 1800 if args.soak else args.seconds
    results = []
    for n in counts:
        r = run(args.binary, n, seconds, args.settle, args.cpus, 10 if args.soak else 1, args.keep, args.delay,
                args.buffer, not args.no_picture_check)
        results.append(r)
        print(json.dumps(r), flush=True)
    print()
    print("| inputs | CPU (cores) | encoders / card callbacks / rest | main thread (cores) | app main busy | RSS MB | dropped per the app | missing on disk | load avg |")
    print("|---|---|---|---|---|---|---|---|---|")
    for r in results:
        by = r.get("appDroppedByRecording") or {}
        app = ", ".join(f"{k} {v}" for k, v in by.items()) or str(r.get("appDropped"))
        disk = ", ".join(f"{k} {v}" for k, v in r["diskMissing"].items())
        busy = r.get("appMainThreadBusy")
        groups = r.get("coresByGroup") or {}
        print(f"| {r['inputs']} | {r.get('cpuCores')} | "
              f"{groups.get('encoders')} / {groups.get('cards')} / {groups.get('rest')} | {r.get('mainThread')} | "
              f"{'' if busy is None else f'{busy * 100:.0f} %'} | {r.get('rssMB')} | {app} | {disk} | "
              f"{r['loadBefore'][0]} → {r['loadAfter'][0]} |")
    if any("pictureCheck" in r for r in results):
        print()
        print("| inputs | recording | pictures read back | lost beyond the index | recorded twice | unclear | segments not as indexed |")
        print("|---|---|---|---|---|---|---|")
        for r in results:
            for name, c in (r.get("pictureCheck") or {}).items():
                print(f"| {r['inputs']} | {name} | {c['pictures']} | {c['lost']} | {c['repeated']} | {c['unclear']} | "
                      f"{c.get('segmentsNotAsIndexed', '')} |")
    if args.soak and results:
        minutes = results[0].get("rssByMinuteMB", [])
        print("RSS by minute (MB):", minutes)
        if len(minutes) > 11:
            print(f"minute 10 → {len(minutes)}: {minutes[10]} → {minutes[-1]} MB ({minutes[-1] - minutes[10]:+d})")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=2)


if __name__ == "__main__":
    main()
