"""A show run as an operator runs it, through the deck window: two test patterns and a movie made
with ffmpeg added through Add Media… as a third input, recording, Preview, Cut and Auto with a Dip,
the movie cut to Live, a fader pulled down, a marker, a replay at 0.5× and 1× taken to Program and
Back to the live input, the program delay at 20 s taken to Program with Go To Program, Hold and
Resume, a range removed ahead of Program, Emergency and Clear; then the session folder: its index
names the files it holds, Program.mov holds Program's pictures and the edit list the removal. The
stream to a local nginx is operator.stream's (it needs two minutes on air and runs alone)."""
import json
import re
import subprocess
import sys
import urllib.parse
from pathlib import Path

import harness
import show


def menu_path(sc, *names):
    """Clicks through the menu bar: the first name is a menu of the bar, the rest its items."""
    sc.activate(sc.deck_window)
    for name in names:
        sc.click_control(name)


def session_folder(sc):
    line = sc.wait_log("Program recording started", "the Program recording")
    root = sc.work / "home/Videos"
    folders = sorted(p for p in root.rglob("Session *") if p.is_dir())
    show.require_true(folders, f"no session folder under {root} ({line})")
    return folders[-1]


def ffprobe(path):
    result = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_streams", "-show_format",
                             str(path)], capture_output=True, text=True, timeout=120)
    show.require_true(result.returncode == 0, f"ffprobe {path}: {result.stderr.strip()}")
    return json.loads(result.stdout)


def check_index(folder):
    """Every segment the index lists is a file of the size it gives, and every segment file is listed."""
    index = json.loads((folder / "index.json").read_text())
    listed = {}
    for segment in index["segments"]:
        path = Path(urllib.parse.unquote(urllib.parse.urlparse(segment["url"]).path))
        show.require_true(path.parent == folder, f"{path} is not in {folder}")
        show.require_true(path.exists(), f"the index names {path.name}, which is missing")
        if segment["state"] == "complete":
            show.require_true(path.stat().st_size == segment["byteSize"],
                              f"{path.name}: {path.stat().st_size} bytes, the index says {segment['byteSize']}")
        listed[path.name] = segment
    files = {p.name for p in folder.glob("segment_*.mov")}
    show.require_true(files == set(listed), f"{folder.name}: files {sorted(files)}, index {sorted(listed)}")


def run(sc):
    for tool in ("ffmpeg", "ffprobe"):
        if not harness.require(tool):
            return
    with sc.step("a show: the program delay set to 20 s and off again, a Dip of 1 s, two test patterns"):
        show.small_pictures(sc)
        sc.launch()
        # Before recording, while the delay band's texts stand still.
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"], "the program delay on")
        for _ in range(2):
            seconds = sc.next_dump()["deck"]["delaySeconds"]
            sc.click_control("Shorten the delay by 5 seconds")
            sc.wait(lambda d: d["deck"]["delaySeconds"] == seconds - 5, f"the delay at {seconds - 5} s")
        show.toggle_program_delay(sc)
        sc.wait(lambda d: not d["deck"]["delayEnabled"] and d["deck"]["delaySeconds"] == 20,
                "the program delay off, at 20 s")
        show.dip_for_one_second(sc)
        show.add_test_pattern(sc)
    with sc.step("a movie made with ffmpeg, added with Add Media… and then as input 3"):
        movie = show.make_media_file(sc.work / "Clip.mov")
        show.add_media(sc, movie)
        show.add_media_input(sc, "Clip")
    with sc.step("record"):
        show.start_recording(sc)
    with sc.step("Preview 2, Cut, Preview 1, Auto with the Dip"):
        sc.deck_key("2")
        sc.wait(lambda d: d["switcher"]["preview"] == "Test Pattern 2", "input 2 in Preview")
        sc.deck_key("c")
        sc.wait(lambda d: d["switcher"]["live"] == "Test Pattern 2", "input 2 live")
        sc.deck_key("1")
        sc.deck_key("f")
        sc.wait(lambda d: d["switcher"]["live"] == d["switcher"]["inputs"][0]["name"]
                and not d["switcher"]["transitioning"], "input 1 live after the Dip")
    with sc.step("the movie: Preview 3, Cut; then input 1 cut back"):
        sc.deck_key("3")
        sc.wait(lambda d: d["switcher"]["preview"] == "Clip", "the movie in Preview")
        sc.deck_key("c")
        sc.wait(lambda d: d["switcher"]["live"] == "Clip", "the movie live")
        sc.deck_key("shift+1")
        sc.wait(lambda d: d["switcher"]["live"] == d["switcher"]["inputs"][0]["name"], "input 1 live again")
    with sc.step("a fader move: input 2 pulled down in the Audio Mixer"):
        show.pull_fader_down(sc, "Test Pattern 2")
        sc.activate(sc.deck_window)
    with sc.step("Mark"):
        sc.deck_key("m")
        sc.wait(lambda d: d["deck"]["markers"] == 1, "one marker")
    with sc.step("replay at 0.5× and at 1×"):
        show.recorded_seconds(sc, 4)
        sc.deck_key("r")
        sc.wait(lambda d: d["deck"]["focus"] == "replay" and d["deck"]["replayFrame"] is not None, "Vazaro mode")
        menu_path(sc, "Deck", "Speed", "0.5\u00d7")
        sc.wait(lambda d: d["deck"]["replay"]["speed"] == 0.5, "the replay at 0.5×")
        sc.deck_key("k")
        sc.wait(lambda d: not d["deck"]["replay"]["playing"], "the replay paused")
        sc.deck_key("space")
        sc.wait(lambda d: d["deck"]["replay"]["playing"] and d["deck"]["replay"]["speed"] == 0.5,
                "the replay playing at 0.5×")
        menu_path(sc, "Deck", "Speed", "1\u00d7")
        sc.wait(lambda d: d["deck"]["replay"]["speed"] == 1 and d["deck"]["replay"]["playing"], "the replay at 1×")
    with sc.step("Take the replay to Program"):
        sc.deck_key("t")
        sc.wait(lambda d: d["switcher"]["live"] == "Vazaro", "the replay on Program")
    with sc.step("Back to Input: Program is the live input again"):
        menu_path(sc, "Deck", "Back to Input")
        sc.wait(lambda d: d["switcher"]["live"] not in (None, "Vazaro") and d["deck"]["programSource"] == "live",
                "a live input on Program")

    with sc.step("the program delay on at 20 s"):
        show.toggle_program_delay(sc)
        sc.wait(lambda d: d["deck"]["delayEnabled"] and d["deck"]["delaySeconds"] == 20, "the program delay on at 20 s")
    with sc.step("Go To Program in the delay band puts the delay on Program"):
        sc.wait(lambda d: any(c["name"] == "Go To Program" and c["enabled"] for c in d["controls"]),
                "Go To Program", timeout=90)
        sc.click_control("Go To Program")
        sc.wait(lambda d: d["deck"]["programSource"] == "editedDelay" and d["deck"]["delayState"] == "ON AIR",
                "the delay on air after one click")
    with sc.step("Hold and Resume"):
        sc.deck_key("h")
        sc.wait(lambda d: d["deck"]["delayState"] == "HOLD", "Program held")
        sc.deck_key("h")
        sc.wait(lambda d: d["deck"]["delayState"] == "ON AIR", "Program on air again")
    with sc.step("remove a range ahead of Program (E, ] 10 s on, I, 2 s on, O, X)"):
        sc.deck_key("e")
        sc.wait(lambda d: d["deck"]["isReviewing"], "reviewing at Program")
        # Ten seconds ahead, so Program does not reach In before the removal.
        sc.deck_key("bracketright")
        sc.deck_key("i")
        sc.wait(lambda d: d["editIn"] is not None, "In set")
        sc.deck_key("shift+Right")
        sc.deck_key("shift+Right")
        sc.deck_key("o")
        d = sc.wait(lambda d: d["editOut"] is not None and d["deck"]["hasEditSelection"], "Out set")
        removed = (d["editIn"], d["editOut"])
        sc.deck_key("x")
        sc.wait_log("Removed", "the removal in the log")
    with sc.step("Emergency and Clear (Ctrl+Shift+X)"):
        sc.key("Escape")
        sc.key("ctrl+shift+x")
        sc.wait(lambda d: d["deck"]["emergency"] and "EMERGENCY CUT" in d["alerts"], "the emergency cut and its alert")
        sc.key("ctrl+shift+x")
        # Clearing takes the cut's critical alert down with it: it never stays listed.
        sc.wait(lambda d: not d["deck"]["emergency"] and "EMERGENCY CUT" not in d["alerts"],
                "the emergency cleared and its alert gone")

    with sc.step("stop recording: Program.mov holds Program's pictures"):
        folder = session_folder(sc)
        program = folder / "Program.mov"
        show.require_true(program.exists(), f"no Program.mov in {folder}")
        sc.activate(sc.deck_window)
        sc.key("ctrl+shift+r")
        finished = sc.wait_log("Program recording finished", "the Program recording to end")
        written = int(re.search(r"finished: (\d+) frames", finished).group(1))
        probe = ffprobe(program)
        streams = {s["codec_type"]: s for s in probe["streams"]}
        show.require_true({"video", "audio"} <= set(streams), f"Program.mov streams: {probe['streams']}")
        video, audio = streams["video"], streams["audio"]
        show.require_true(int(video["width"]) == show.WIDTH, f"Program.mov pictures: {video}")
        # Every picture Program aired while recording, and its sound alongside.
        counted = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                                  "stream=nb_read_packets", "-of", "csv=p=0", str(program)],
                                 capture_output=True, text=True, timeout=120).stdout.strip()
        show.require_true(counted == str(written), f"Program.mov holds {counted} pictures, the recorder wrote {written}")
        duration = float(probe["format"]["duration"])
        show.require_true(duration >= 10, f"Program.mov holds {duration} s")
        gap = abs(float(video["duration"]) - float(audio["duration"]))
        show.require_true(gap <= 0.1, f"Program.mov's sound and pictures differ by {gap:.3f} s")
    with sc.step("the session folder: its index names every segment file, at its size"):
        check_index(folder)
        for inputs in sorted((folder / "Inputs").iterdir()):
            check_index(inputs)
    with sc.step("the session folder: the edit list holds the removal"):
        edits = json.loads((folder / "edits.json").read_text())
        removals = [e for e in edits if "remove" in e["action"]]
        show.require_true(len(removals) == 1, f"edits: {edits}")
        show.require_true((removals[0]["sourceStart"], removals[0]["sourceEnd"]) == removed,
                          f"removal {removals[0]} is not In to Out {removed}")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
