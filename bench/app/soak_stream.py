#!/usr/bin/env python3
"""Memory of the application over a long show with everything on: N simulated 1080p59.94 inputs
(VELMORANT_SIMULATED_CARDS=decklink:N, 2 by default) with their own recordings and Program, the
program delay on air at 10 s and a stream to a local nginx RTMP peer, set up in the real window as
the operator suite's stream scenario does it (Xvfb, openbox, a private D-Bus session with
gnome-keyring).

Once live it samples the process each 10 s for the given minutes and prints the RSS, threads and
open files each minute and the RSS change from minute 10 to the end; with VELMORANT_SOAK_HEAP=1 it
also has glibc print its arenas (malloc_stats, through gdb) into the scratch folder's app.stderr at
the first and the last sample.

    VELMORANT_SOAK_MINUTES=30 VELMORANT_SOAK_INPUTS=2 \\
        bench/app/soak_stream.py --binary build/velmorant --work /tmp/soak

Not a test: nothing here passes or fails but the run itself.
"""
import json
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "operator"))
sys.path.insert(0, HERE)

import capacity  # noqa: E402
import harness  # noqa: E402
import scenario_stream  # noqa: E402
import show  # noqa: E402

MINUTES = float(os.environ.get("VELMORANT_SOAK_MINUTES", "30"))
INPUTS = int(os.environ.get("VELMORANT_SOAK_INPUTS", "2"))


def sample(pid):
    """(RSS MB, threads, open files) of the process, or None once it is gone."""
    try:
        status = open(f"/proc/{pid}/status").read()
        files = len(os.listdir(f"/proc/{pid}/fd"))
    except OSError:
        return None
    fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
    return int(fields["VmRSS"].split()[0]) // 1024, int(fields["Threads"]), files


def heap_statistics(pid):
    if os.environ.get("VELMORANT_SOAK_HEAP") == "1":
        subprocess.run(["gdb", "-p", str(pid), "-batch", "-ex", "call (void)malloc_stats()"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


def run(sc):
    for tool in ("nginx", "secret-tool"):
        if not harness.require(tool):
            return
    port, nginx, nginx_folder, recordings = scenario_stream.nginx_and_recordings(sc)
    seeded = capacity.settings(INPUTS, str(recordings), delay=False)
    # Recording starts with the operator's key, as in the stream scenario.
    seeded.pop("autoStartCapture")
    path = show.settings_file(sc)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(seeded))
    sc.env["VELMORANT_SIMULATED_CARDS"] = f"decklink:{INPUTS}"
    scenario_stream.delay_on_air(sc)
    began, _ = scenario_stream.set_up_stream_and_go_live(sc, port, nginx_folder)
    pid = sc.app.process.pid
    heap_statistics(pid)
    samples = []
    with sc.step(f"{MINUTES:g} minutes live with {INPUTS} inputs, their recordings, Program and the delay"):
        while time.monotonic() - began < MINUTES * 60:
            now = sample(pid)
            show.require_true(now is not None, "velmorant ended")
            samples.append((time.monotonic() - began, *now))
            if len(samples) % 6 == 1:
                d = sc.next_dump()
                print(f"      minute {samples[-1][0] / 60:4.1f}: RSS {now[0]} MB, {now[1]} threads, {now[2]} files, "
                      f"stream {d['deck']['streamState']}, delay {d['deck']['delayState']}, "
                      f"load {os.getloadavg()[0]:.1f}", flush=True)
            time.sleep(10)
        heap_statistics(pid)
    minutes = [s for s in samples if int(s[0]) % 60 < 10]
    print("RSS by minute (MB):", [s[1] for s in minutes])
    if len(minutes) > 11:
        print(f"minute 10 → {len(minutes) - 1}: {minutes[10][1]} → {minutes[-1][1]} MB "
              f"({minutes[-1][1] - minutes[10][1]:+d}); threads {minutes[10][2]} → {minutes[-1][2]}, "
              f"files {minutes[10][3]} → {minutes[-1][3]}")
    with sc.step("End Stream and quit"):
        sc.activate(sc.deck_window)
        sc.key("ctrl+q")
        # Quitting while live and recording asks first; the kill after the run ends it otherwise.
        nginx.terminate()


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
