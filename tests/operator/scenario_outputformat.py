"""A new output format is the next recording's size, without a relaunch. Two test patterns make the
switched show what records; the first recording is in input 1's format (640x360). In Settings ›
Input, the Switcher's "Output format" is set to 1280 × 720 p59.94; Settings › Recording then says
"Sizes at 720p59.94", and the next recording's segments are 1280x720 at 60000/1001 (ffprobe)."""
import json
import sys
import urllib.parse
from pathlib import Path

import harness
import scenario_show
import show

# The picker lists "Same as input 1", then 720p50, 720p59.94, 720p60, … (the common formats).
ROWS_TO_720P5994 = 2


def first_segment(folder):
    """The first segment of a session folder, as its index names it."""
    index = json.loads((folder / "index.json").read_text())
    show.require_true(index["segments"], f"no segment in {folder}")
    return Path(urllib.parse.unquote(urllib.parse.urlparse(index["segments"][0]["url"]).path))


def recording_of(sc, seconds):
    """Records for `seconds`, stops, and returns the video stream of the session's first segment."""
    before = {p for p in (sc.work / "home/Videos").rglob("Session *")}
    show.start_recording(sc)
    show.recorded_seconds(sc, seconds)
    folder = next(iter(sorted(set((sc.work / "home/Videos").rglob("Session *")) - before)), None)
    show.require_true(folder, "no new session folder")
    show.stop_recording(sc)
    segment = first_segment(folder)
    harness.poll(lambda: segment.exists() and segment.stat().st_size > 0, 30)
    return next(s for s in scenario_show.ffprobe(segment)["streams"] if s["codec_type"] == "video")


def focus(d):
    return d["focus"]["widget"]


def settings_page(sc, title, downs):
    """From the Settings window's focused control, back to its sidebar, then `downs` rows down to
    the page titled `title`."""
    for _ in range(20):
        if focus(sc.next_dump()) == "QListWidget":
            break
        sc.key("shift+Tab")
    show.require_true(focus(sc.next_dump()) == "QListWidget", "the settings sidebar never took the focus")
    sc.key(*["Down"] * downs)
    return sc.wait(lambda d: show.active_title(d) == title, f"the {title} page")


def run(sc):
    if not harness.require("ffprobe"):
        return
    with sc.step("two test patterns: the first recording is in input 1's format, 640x360"):
        show.small_pictures(sc)
        sc.launch()
        show.add_test_pattern(sc)
        video = recording_of(sc, 2)
        print(f"      first recording: {video['width']}x{video['height']} at {video['r_frame_rate']}")
        show.require_true((video["width"], video["height"]) == (show.WIDTH, 360), f"first recording {video}")

    with sc.step("Settings › Input › Output format: 1280 × 720 p59.94; Settings › Recording says so"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+comma")
        sc.activate(sc.wait_window(r"^General$"))
        settings_page(sc, "Input", 1)
        # The picker takes the keyboard: Tab to it, then step down its list.
        for _ in range(30):
            if sc.next_dump()["focus"]["name"] == "Output format":
                break
            sc.key("Tab")
        show.require_true(sc.next_dump()["focus"]["name"] == "Output format", "Tab never reached Output format")
        sc.key(*["Down"] * ROWS_TO_720P5994)
        sc.wait(lambda d: (d["focus"]["choice"] or "").startswith("1280 \u00d7 720 p59.94"), "720p59.94 chosen")

        def stored():
            chosen = json.loads(show.settings_file(sc).read_text()).get("switcherOutputFormat") or {}
            return chosen.get("height") == 720 and chosen.get("frameRate") == {"duration": 1001, "timescale": 60000}

        show.require_true(harness.poll(stored, 30), "the output format is not stored as 720p59.94")
        d = settings_page(sc, "Recording", 3)
        d = sc.wait(lambda d: any(t.startswith("Sizes at 720p59.94.") for t in show.texts(d, "Recording")),
                    "the Recording page's sizes at 720p59.94")
        sc.key("ctrl+w")
        sc.wait(lambda d: "Recording" not in show.window_titles(d), "the Settings window closed")

    with sc.step("the next recording, without a relaunch, is 1280x720 at 59.94"):
        sc.activate(sc.deck_window)
        video = recording_of(sc, 2)
        print(f"      next recording: {video['width']}x{video['height']} at {video['r_frame_rate']}")
        show.require_true((video["width"], video["height"]) == (1280, 720), f"next recording {video}")
        show.require_true(video["r_frame_rate"] == "60000/1001", f"next recording's rate {video['r_frame_rate']}")
        show.quit_from_menu(sc)


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
