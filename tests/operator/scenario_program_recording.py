"""A Program recording that fails mid-show reaches the operator: with recording running and
Program.mov being written, the file is made unwritable from outside (chattr +i: root, as the
suite runs in CI, ignores the file's mode); the deck raises "Program recording stopped" and the
Program monitor's recording light stops saying that Program is recorded, while the recording of
the inputs goes on."""
import datetime
import subprocess
import sys
import time

import harness
import scenario_show
import show

RECORDED = "Program is recorded (Program.mov)"
STOPPED = "Program is no longer recorded (Program.mov stopped)"


def logged_at(line):
    """The time of a log line ("2026-12-28T20:04:02.691Z [ERROR] …")."""
    return datetime.datetime.strptime(line.split(" ", 1)[0], "%Y-%m-%dT%H:%M:%S.%fZ")


def run(sc):
    if not harness.require("chattr") or not harness.privileged("making Program.mov unwritable"):
        return

    with sc.step("recording, with Program.mov written and the Program monitor saying so"):
        show.small_pictures(sc)
        sc.launch()
        show.start_recording(sc)
        program = scenario_show.session_folder(sc) / "Program.mov"
        show.require_true(harness.poll(lambda: program.exists() and program.stat().st_size > 0, 30),
                          f"nothing written to {program}")
        sc.wait(lambda d: show.program_chip(d) == RECORDED, "the Program monitor's recording light")

    with sc.step("Program.mov made unwritable: \"Program recording stopped\" on the deck, the light changes"):
        # The flag must be off again before the scratch folder is removed, passed or failed.
        sc.cleanups.append(lambda: subprocess.run(["chattr", "-i", str(program)], capture_output=True, timeout=60))
        harness.run_checked(["chattr", "+i", str(program)], f"setting the immutable flag on {program}")
        made = time.monotonic()
        d = sc.wait(lambda d: show.alert(d, "Program recording stopped"), "the alert \"Program recording stopped\"")
        print(f"      the alert {time.monotonic() - made:.2f} s after chattr +i (the state dump is written every 0.1 s)")
        d = sc.wait(lambda d: show.program_chip(d) == STOPPED, "the Program monitor's light to say Program.mov stopped")
        print(f"      the light {time.monotonic() - made:.2f} s after chattr +i")
        failed = logged_at(sc.wait_log("Program recording stopped: "))
        alerted = logged_at(sc.wait_log("Alert: Program recording stopped"))
        # The writer learns of the flag at its next write to the file, which its buffer delays.
        print(f"      the alert logged {(alerted - failed).total_seconds():.3f} s after the failed write")
        show.require_true(d["recording"], "the recording of the inputs stopped with Program.mov")

    with sc.step("stop recording and quit"):
        subprocess.run(["chattr", "-i", str(program)], capture_output=True, timeout=60)
        show.stop_recording(sc)
        show.quit_from_menu(sc)


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
