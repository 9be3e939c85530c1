"""A 64 MB drive chosen as the recording drive gives one state everywhere: with recording asked for
on it, below the minimum free space, the header, the timeline, the status bar, the Program monitor,
the delay band and the alerts all say that the recording is paused because the drive is full and
nothing claims it records or is ready to air; stopped, another drive chosen and recording again,
"Full" is gone and the recording runs.

Then a drive that fills while recording (a larger one, filled up to a few megabytes above the minimum
free space): the recording pauses ("Paused: drive full"), resumes by itself once space comes back,
and every file it left (each segment of the recording and of each input's own recording, and
Program.mov) holds sound and pictures of the same length, within one sound packet, by ffprobe.

The drive is a real file system: an ext4 image on a loop device, mounted in a mount namespace of
this scenario only (root, as the suite runs in CI; elsewhere the scenario is skipped)."""
import json
import os
import subprocess
import sys

import harness
import scenario_show
import show

DRIVE = "SmallDrive"
FILL_DRIVE = "FillDrive"
MINIMUM_FREE = 500_000_000  # show.small_pictures' 0.5 GB
# The test pattern's sound comes in packets of one picture's length.
SOUND_PACKET = 1 / show.FPS
PAUSED = "Paused: drive full"
FULL_ALERT = "Recording paused: the drive is full"


def mount_small_drive(sc, megabytes, name=DRIVE):
    """An ext4 file system of this size, mounted at `name` in the scratch folder (its name is the
    drive's name in the application)."""
    image = sc.work / f"{name}.img"
    point = sc.work / name
    point.mkdir()
    with open(image, "wb") as f:
        f.truncate(megabytes * 1024 * 1024)
    harness.run_checked(["mkfs.ext4", "-q", "-F", "-m", "0", str(image)], "making the small drive's file system")
    harness.run_checked(["mount", "-o", "loop", str(image), str(point)], "mounting the small drive")
    sc.cleanups.append(lambda: subprocess.run(["umount", str(point)], capture_output=True, timeout=60))
    return point


def statuses(d):
    """The status bar's pieces by their accessible names: "Recording: …", "Disk: …"."""
    return [c["name"] for c in d["controls"] if c["name"].startswith(("Recording: ", "Disk: ", "Program: "))]


def contradictions(d):
    """What on the deck says otherwise than "the recording is paused: the drive is full"."""
    words = show.texts(d)
    found = []
    if "Recording: " + PAUSED not in statuses(d):
        found.append(f"status bar {statuses(d)}")
    if "Disk: Full: recording paused" not in statuses(d):
        found.append(f"status bar {statuses(d)}")
    if PAUSED not in words:
        found.append("no header pill " + PAUSED)
    for claim in ("Starting\u2026", "Stopped: check drive", "Timeline, Live \u00b7 REC"):
        if claim in words:
            found.append(f"{claim!r} shown")
    if "Timeline, Live \u00b7 not recorded" not in words:
        found.append(f"timeline: {[w for w in words if w.startswith('Timeline')]}")
    chip = show.program_chip(d)
    if chip and "recorded (Program.mov)" in chip and "not recorded" not in chip:
        found.append(f"Program monitor: {chip!r}")
    if any(c["name"] == "Go To Program" and c["enabled"] for c in d["controls"]):
        found.append("Go To Program offered")
    if d["deck"]["delayState"] in ("READY", "ON AIR"):
        found.append(f"delay {d['deck']['delayState']}")
    if d["recording"]:
        found.append("the model says recording")
    if not show.alert(d, FULL_ALERT):
        found.append(f"alerts {d['alerts']}")
    return found


def fill_up_to(point, free_bytes):
    """Fills the drive with one file until it has this much free space left; returns the file."""
    filler = point / "filler"
    st = os.statvfs(point)
    harness.run_checked(["fallocate", "-l", str(st.f_bavail * st.f_frsize - free_bytes), str(filler)],
                        "filling the drive")
    return filler


def track_spans(path):
    """(start, end) in seconds of the movie's video and sound tracks: from the first packet's time
    to the end of the last one, as ffprobe reads them (its stream "duration" of a fragmented movie
    is where the track ends on the file's time line, not how long it is)."""
    streams = {s["index"]: s["codec_type"] for s in scenario_show.ffprobe(path)["streams"]}
    show.require_true(sorted(streams.values()) == ["audio", "video"], f"{path.name}: tracks {sorted(streams.values())}")
    result = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts_time,duration_time",
                             "-of", "json", str(path)], capture_output=True, text=True, timeout=120)
    show.require_true(result.returncode == 0, f"ffprobe {path}: {result.stderr.strip()}")
    spans = {}
    for packet in json.loads(result.stdout)["packets"]:
        kind = streams[packet["stream_index"]]
        start = float(packet["pts_time"])
        end = start + float(packet.get("duration_time", 0))
        first, last = spans.get(kind, (start, end))
        spans[kind] = (min(first, start), max(last, end))
    show.require_true(set(spans) == {"video", "audio"}, f"{path.name}: packets of {sorted(spans)} only")
    return spans


def uneven_files(point):
    """Every recorded movie on the drive whose sound and pictures differ by more than a sound packet."""
    programs = sorted(point.rglob("Program.mov"))
    show.require_true(programs, f"no Program.mov on {point.name}")
    movies = sorted(point.rglob("segment_*.mov")) + programs
    found = []
    for movie in movies:
        spans = track_spans(movie)
        (v0, v1), (a0, a1) = spans["video"], spans["audio"]
        if abs(v0 - a0) > SOUND_PACKET + 0.001 or abs(v1 - a1) > SOUND_PACKET + 0.001:
            found.append(f"{movie.relative_to(point)}: pictures {v0:.3f}-{v1:.3f} s, sound {a0:.3f}-{a1:.3f} s")
    return found, len(movies)


def unlisted_frames(index_path):
    """Frame numbers between two segments of an index that neither lists: the pause and any
    picture lost at a cut are to lead the segment that follows."""
    segments = sorted(json.loads(index_path.read_text())["segments"], key=lambda s: s["firstFrame"])
    return [f"frames {a['lastFrame'] + 1}-{b['firstFrame'] - 1} between segments {a['index']} and {b['index']}"
            for a, b in zip(segments, segments[1:]) if b["firstFrame"] != a["lastFrame"] + 1]


def finished_programs(sc):
    return sum("Program recording finished" in line for line in sc.app.log_lines())


def run(sc):
    for tool in ("mkfs.ext4", "mount", "fallocate", "ffprobe"):
        if not harness.require(tool):
            return

    with sc.step("a 64 MB drive mounted and chosen as the recording drive, the program delay on"):
        mount_small_drive(sc, 64)
        fill_point = mount_small_drive(sc, 640, FILL_DRIVE)
        show.small_pictures(sc)
        sc.launch()
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"], "the program delay on")
        show.choose_recording_drive(sc, DRIVE)
        sc.wait(lambda d: "Disk: Full: recording paused" in statuses(d), "the small drive's status")

    with sc.step("recording asked for on it: paused because the drive is full, said the same everywhere"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+r")
        sc.wait(lambda d: show.alert(d, FULL_ALERT), f"the alert {FULL_ALERT!r}")
        last = {}

        def consistent(d):
            last["found"] = contradictions(d)
            return not last["found"]

        sc.wait(consistent, "one state everywhere")
        # And it stays so: three fresh dumps in a row.
        for _ in range(3):
            found = contradictions(sc.next_dump())
            show.require_true(not found, f"the deck contradicts itself: {found}")

    with sc.step("stopped, the system drive chosen and recording again: Full is gone, the recording runs"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+r")
        sc.wait(lambda d: "Recording: Off" in statuses(d), "the recording stopped")
        show.choose_recording_drive(sc, "System")
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+r")
        d = sc.wait(lambda d: d["recording"] and d["deck"]["liveFrame"] is not None, "recording to start")

        def recovered(d):
            words = show.texts(d) + statuses(d)
            return d["recording"] and not any("Full" in w for w in words) and not show.alert(d, FULL_ALERT)

        d = sc.wait(recovered, "no word of a full drive")
        show.require_true(not [w for w in show.texts(d) if "not recorded" in w],
                          f"still not recorded: {[w for w in show.texts(d) if 'not recorded' in w]}")
        show.stop_recording(sc)

    with sc.step("a drive that fills while recording: paused, and recording again by itself once it has room"):
        filler = fill_up_to(fill_point, MINIMUM_FREE + 3_000_000)
        show.choose_recording_drive(sc, FILL_DRIVE)
        show.start_recording(sc)
        sc.wait(lambda d: "Recording: " + PAUSED in statuses(d), "the recording paused by the full drive", timeout=120)
        paused_at = sc.next_dump()["deck"]["liveFrame"] or 0
        sc.wait(lambda d: (d["deck"]["liveFrame"] or 0) - paused_at >= 2 * show.FPS, "two seconds paused")
        filler.unlink()
        sc.wait(lambda d: d["recording"] and not any("Full" in w for w in show.texts(d) + statuses(d)),
                "the recording running again", timeout=120)
        show.recorded_seconds(sc, 3)
        finished = finished_programs(sc)
        show.stop_recording(sc)
        sc.wait(lambda d: finished_programs(sc) > finished, "Program.mov finished")

    with sc.step("every file the full drive left holds sound as long as its pictures"):
        found, count = uneven_files(fill_point)
        show.require_true(not found, f"{len(found)} of {count} files: " + "; ".join(found))
        indexes = sorted(fill_point.rglob("index.json"))
        show.require_true(indexes, "no index on the drive")
        for path in indexes:
            scenario_show.check_index(path.parent)
            show.require_true(not unlisted_frames(path), f"{path.relative_to(fill_point)}: {unlisted_frames(path)}")
        pauses = [run for path in indexes for s in json.loads(path.read_text())["segments"]
                  for run in s.get("missingFrames", []) if run[1] - run[0] + 1 >= show.FPS]
        show.require_true(pauses, "no index lists the pause among its missing frames")
        show.quit_from_menu(sc)


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:], private_mounts=True))
