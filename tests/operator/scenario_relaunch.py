"""Launching again never starts a second engine: with the application running and its deck window
minimised, a second launch brings that window back to the front and ends at once, without a
launch of its own in the log; after kill -9 the socket file left behind does not stop the next
launch, which a later launch then finds in turn."""
import os
import subprocess
import sys

import harness
import show

LAUNCHED = "Launched: "
AGAIN = "Launched again: bringing the deck window to the front"


def launch_again(sc):
    """The executable started once more as the operator would, with the same environment; returns
    its exit code and what it wrote."""
    env = dict(sc.env, VELMORANT_STATE_DUMP=str(sc.app.dump))
    result = subprocess.run([sc.binary], env=env, cwd=sc.work, capture_output=True, text=True,
                            timeout=30 * harness.TIMEOUT_SCALE)
    return result.returncode, result.stdout + result.stderr


def visible_decks(sc):
    return sc.x("search", "--onlyvisible", "--name", r"^Velmorant", check=False).split()


def run(sc):
    runtime = sc.work / "runtime"
    with sc.step("the application runs, its deck window minimised"):
        show.small_pictures(sc)
        sc.launch()
        sc.wait_log(LAUNCHED)
        sc.x("windowminimize", "--sync", sc.deck_window)
        show.require_true(harness.poll(lambda: sc.deck_window not in visible_decks(sc), 30),
                          "the deck window is still shown after minimising it")

    with sc.step("a second launch brings the deck window to the front and ends without an engine"):
        code, output = launch_again(sc)
        show.require_true(code == 0, f"the second launch exited with {code}: {output}")
        show.require_true("already running" in output, f"the second launch said: {output!r}")
        sc.wait_log(AGAIN)
        show.require_true(harness.poll(lambda: sc.deck_window in visible_decks(sc), 30),
                          "the deck window did not come back")
        show.require_true(len(sc.logged(LAUNCHED)) == 1, f"launches in the log: {sc.logged(LAUNCHED)}")
        show.require_true(sc.app.running(), "the running application ended")
        sc.wait(lambda d: any(w["title"].startswith("Velmorant") and not w["minimized"] and w["active"]
                              for w in d["windows"]), "the deck window restored and active")

    with sc.step("after kill -9 the socket file left behind does not stop the next launch"):
        sc.app.kill()
        left = sorted(p.name for p in runtime.glob("velmorant-*"))
        show.require_true(any(name.endswith(".socket") for name in left), f"runtime folder: {left}")
        sc.launch()
        sc.wait_log(LAUNCHED)
        code, output = launch_again(sc)
        show.require_true(code == 0, f"the launch after that exited with {code}: {output}")
        sc.wait_log(AGAIN)
        show.require_true(len(sc.logged(LAUNCHED)) == 1, f"launches in this run's log: {sc.logged(LAUNCHED)}")
        show.quit_from_menu(sc)
        show.require_true(not any(p.name.endswith(".socket") for p in runtime.glob("velmorant-*")),
                          f"a socket file is left after the quit: {os.listdir(runtime)}")


if __name__ == "__main__":
    sys.exit(harness.main_for(run, sys.argv[1:]))
