"""The operator suite's harness: the real velmorant in its own X server, window manager, D-Bus
session and secret store, driven with real X input events and read from outside.

A scenario is a function run(sc) in scenario_<name>.py; sc is a Scenario. Each check is a step:

    with sc.step("Program is the replay"):
        sc.wait(lambda d: d["deck"]["programSource"] == "replay")

A failing step stops the scenario and prints its name, a screenshot of the whole screen and the
log tail. Nothing here sleeps to synchronise: every wait polls for a condition under a bounded
timeout (scaled by VELMORANT_OPERATOR_TIMEOUT_SCALE on a slow machine).
"""
import contextlib
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import time
import traceback
from pathlib import Path

TIMEOUT_SCALE = float(os.environ.get("VELMORANT_OPERATOR_TIMEOUT_SCALE", "1"))
DEFAULT_TIMEOUT = 30.0


class StepFailed(Exception):
    pass


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def poll(condition, timeout, interval=0.05):
    """Calls condition until it returns something true; returns that, or None at the timeout."""
    deadline = time.monotonic() + timeout * TIMEOUT_SCALE
    while True:
        try:
            value = condition()
        except (KeyError, IndexError, TypeError, ValueError, StopIteration):
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        time.sleep(interval)


class App:
    """One run of the executable, with its state dump and log file."""

    def __init__(self, sc, args):
        self.sc = sc
        self.dump = sc.work / "state.json"
        self.sequence = Path(str(self.dump) + ".sequence")
        self.log = Path(str(self.dump) + ".log")
        env = dict(sc.env, VELMORANT_STATE_DUMP=str(self.dump))
        for stale in (self.dump, self.sequence):
            stale.unlink(missing_ok=True)
        self.stderr = open(sc.work / "app.stderr", "ab")
        self.process = subprocess.Popen([sc.binary, *args], env=env, stdout=self.stderr, stderr=self.stderr,
                                        cwd=sc.work)
        self.log_start = self.log.stat().st_size if self.log.exists() else 0

    def state(self):
        """The latest dump. The application rewrites the picture only when it changed and counts
        every dump it makes in the file beside it: read first, that count is the dump's own."""
        try:
            made = int(self.sequence.read_text())
        except (OSError, ValueError):
            made = 0
        try:
            d = json.loads(self.dump.read_text())
        except (OSError, ValueError):
            return None
        d["sequence"] = max(d.get("sequence", 0), made)
        return d

    def log_lines(self):
        """This run's log lines."""
        try:
            with open(self.log, "rb") as f:
                f.seek(self.log_start)
                return f.read().decode("utf-8", "replace").splitlines()
        except OSError:
            return []

    def running(self):
        return self.process.poll() is None

    def kill(self, sig=signal.SIGKILL):
        if self.running():
            self.process.send_signal(sig)
        with contextlib.suppress(subprocess.TimeoutExpired):
            self.process.wait(timeout=20 * TIMEOUT_SCALE)
        if self.running():
            self.process.kill()
            self.process.wait()


class Scenario:
    def __init__(self, name, binary, work):
        self.name = name
        self.binary = binary
        self.work = Path(work)
        self.app = None
        self.current_step = None
        self.started = time.monotonic()
        self.children = []
        self.cleanups = []
        self.display = None

    # ---- The desktop.

    def start_desktop(self):
        env = dict(os.environ)
        # Xvfb picks a free display number itself and tells it through a pipe.
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                                 "-nolisten", "tcp", "-noreset"], pass_fds=[write_end], env=env,
                                stdout=subprocess.DEVNULL, stderr=open(self.work / "xvfb.log", "wb"))
        os.close(write_end)
        self.children.append(xvfb)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            number = pipe.readline().strip()
        if not number:
            raise StepFailed("Xvfb did not start (see xvfb.log)")
        self.display = ":" + number.decode()
        env["DISPLAY"] = self.display
        self.env = env
        wm = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                              stderr=open(self.work / "openbox.log", "wb"))
        self.children.append(wm)
        if not poll(lambda: b"_NET_SUPPORTING_WM_CHECK(WINDOW)" in subprocess.run(
                ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True).stdout, 30):
            raise StepFailed("openbox did not manage the screen")
        # The secret store on this private session bus, its login keyring unlocked.
        keyring = subprocess.Popen(["gnome-keyring-daemon", "--replace", "--unlock", "--foreground",
                                    "--components=secrets"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=open(self.work / "keyring.log", "wb"), env=env)
        self.children.append(keyring)
        keyring.stdin.write(b"operator")
        keyring.stdin.close()
        line = keyring.stdout.readline().decode().strip()
        if "=" not in line:
            raise StepFailed("gnome-keyring-daemon did not start (see keyring.log)")
        key, value = line.split("=", 1)
        env[key] = value

    def stop_desktop(self):
        if self.app:
            self.app.kill()
        for cleanup in reversed(self.cleanups):
            with contextlib.suppress(Exception):
                cleanup()
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                with contextlib.suppress(subprocess.TimeoutExpired):
                    child.wait(timeout=10)
                if child.poll() is None:
                    child.kill()

    # ---- The application.

    def launch(self, *args, wait_window=True):
        """Starts velmorant and waits for its deck window and its first state dump."""
        self.app = App(self, list(args))
        if wait_window:
            self.wait(lambda d: any(w["class"] == "QWidget" or w["active"] for w in d["windows"]), "a window shows")
            self.deck_window = self.wait_window(r"^Velmorant")
            self.activate(self.deck_window)
        return self.app

    def quit_app(self, timeout=30):
        """Waits for the running application to end by itself; returns its exit code."""
        try:
            return self.app.process.wait(timeout=timeout * TIMEOUT_SCALE)
        except subprocess.TimeoutExpired:
            raise StepFailed(f"velmorant still runs {timeout} s after it was asked to quit")

    def state(self):
        return self.app.state()

    def wait(self, condition, what="", timeout=DEFAULT_TIMEOUT):
        """Waits until condition(state dump) holds; returns the dump."""
        last = {}

        def check():
            if not self.app.running():
                raise StepFailed(f"velmorant exited with {self.app.process.returncode} while waiting for {what}")
            d = self.app.state()
            if d is None:
                return None
            last["d"] = d
            return d if condition(d) else None

        began = time.monotonic()
        d = poll(check, timeout)
        if time.monotonic() - began > 5:
            print(f"      (waited {time.monotonic() - began:.1f} s for {what})", flush=True)
        if d is None:
            raise StepFailed(f"timed out after {timeout} s waiting for {what}\nlast state: "
                             + json.dumps(last.get("d"), indent=None)[:3000])
        return d

    def next_dump(self):
        """A dump written after this call: the state after everything the application did so far."""
        seq = (self.app.state() or {}).get("sequence", 0)
        return self.wait(lambda d: d["sequence"] > seq + 1, "a fresh state dump")

    def wait_log(self, text, what=None, timeout=DEFAULT_TIMEOUT):
        found = poll(lambda: next((l for l in self.app.log_lines() if text in l), None), timeout)
        if not found:
            raise StepFailed(f"timed out after {timeout} s waiting for the log line {what or text!r}")
        return found

    def logged(self, text):
        return [l for l in self.app.log_lines() if text in l]

    # ---- The X side.

    def x(self, *args, check=True, timeout=30):
        result = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True,
                                timeout=timeout * TIMEOUT_SCALE)
        if check and result.returncode != 0:
            raise StepFailed(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
        return result.stdout.strip()

    def wait_window(self, name_pattern, timeout=DEFAULT_TIMEOUT):
        """The id of the visible window whose title matches; waits for it to map."""
        found = poll(lambda: self.x("search", "--onlyvisible", "--name", name_pattern, check=False).split(), timeout)
        if not found:
            raise StepFailed(f"no window named {name_pattern!r} mapped within {timeout} s")
        return found[-1]

    def window_gone(self, name_pattern, timeout=DEFAULT_TIMEOUT):
        if not poll(lambda: not self.x("search", "--onlyvisible", "--name", name_pattern, check=False), timeout):
            raise StepFailed(f"the window {name_pattern!r} is still shown after {timeout} s")

    def activate(self, window, timeout=DEFAULT_TIMEOUT):
        """Brings the window to the front with the keyboard focus. Asks the window manager first, as
        a taskbar would; on a loaded machine openbox may let the request go, so then the X input
        focus is set directly, and both again until the window is active."""
        def active():
            return self.x("getactivewindow", check=False) == window

        deadline = time.monotonic() + timeout * TIMEOUT_SCALE
        while time.monotonic() < deadline:
            self.x("windowactivate", window, check=False)
            if poll(active, 3):
                return
            self.x("windowraise", window, "windowfocus", "--sync", window, check=False)
            if poll(active, 3):
                return
        raise StepFailed(f"the window {window} did not become active within {timeout} s")

    def key(self, *keys):
        """Real key presses through XTest to the window that has the focus."""
        self.x("key", "--delay", "30", *keys)

    def type(self, text):
        self.x("type", "--delay", "30", text)

    def click(self, x, y, button=1):
        """A move and a click in one XTest sequence, which the server delivers in order (a move with
        --sync to where the pointer already is would wait for a motion that never comes)."""
        self.x("mousemove", str(x), str(y), "click", str(button))

    def control(self, name, what=None, timeout=DEFAULT_TIMEOUT, where=None):
        """A button, slider or menu item on screen by its text or accessible name (from the state
        dump); `where` picks one of several of the same name."""
        def pick(d):
            return next((c for c in d["controls"] if c["name"] == name and (not where or where(c))), None)

        return pick(self.wait(lambda d: pick(d), what or f"the control {name!r}", timeout))

    def click_control(self, name, offset=0, where=None, timeout=DEFAULT_TIMEOUT):
        """Clicks a control in its middle, or `offset` pixels right of it, once it stands still: the
        same place in three fresh dumps (a window still being placed or laid out moves it)."""
        self.control(name, timeout=timeout, where=where)

        def settled():
            places = [next(c for c in self.next_dump()["controls"] if c["name"] == name and (not where or where(c)))
                      for _ in range(3)]
            same = len({(c["x"], c["y"]) for c in places}) == 1
            return places[-1] if same and places[-1]["enabled"] else None

        c = poll(settled, DEFAULT_TIMEOUT)
        if not c:
            raise StepFailed(f"the control {name!r} did not stand still, enabled, within {DEFAULT_TIMEOUT} s")
        self.click(c["x"] + offset, c["y"])

    def screenshot(self, label):
        path = self.work / f"{label}.png"
        subprocess.run(["import", "-window", "root", str(path)], env=self.env, capture_output=True, timeout=60)
        return path

    # ---- Deck keys: the deck marks each press it handled.

    def deck_key(self, key, what=None):
        """Presses a key in the deck window and waits until the deck says it handled it."""
        before = self.next_dump().get("lastDeckKeyMs")
        self.key(key)
        return self.wait(lambda d: d.get("lastDeckKeyMs") not in (None, before), what or f"the deck to take {key}")

    # ---- Steps and reporting.

    @contextlib.contextmanager
    def step(self, name):
        self.current_step = name
        began = time.monotonic()
        yield
        print(f"  ok  {name} ({time.monotonic() - began:.1f} s)", flush=True)

    def fail_report(self, error):
        shot = None
        with contextlib.suppress(Exception):
            shot = self.screenshot("failure")
        print(f"FAILED scenario {self.name!r} at step {self.current_step!r}:\n{error}", flush=True)
        print(f"screenshot: {shot}" if shot and shot.exists() else "screenshot: none (X server gone)")
        if self.app:
            print("log tail:")
            for line in self.app.log_lines()[-40:]:
                print("  " + line)
            with contextlib.suppress(OSError):
                tail = (self.work / "app.stderr").read_text(errors="replace").splitlines()[-15:]
                if tail:
                    print("stderr tail:")
                    for line in tail:
                        print("  " + line)
        print(f"scratch folder: {self.work}")


def require(tool):
    if shutil.which(tool):
        return True
    if os.environ.get("CI") == "true":
        raise StepFailed(f"{tool} is missing (scripts/setup installs it)")
    print(f"{tool} is missing; skipped")
    return False


def privileged(what):
    """True when this process may mount file systems and set the immutable flag (root with its
    capabilities: CI runs the suite as the machine's root user). Without them the scenario is
    skipped with the reason, also under CI: no package gives a privilege."""
    if os.geteuid() == 0:
        return True
    print(f"{what} needs root (mount, loop devices, chattr +i); running as uid {os.geteuid()}; skipped")
    return False


def run_checked(args, what, env=None, timeout=60):
    """Runs a command; a failure is a failed step that names the command and its output."""
    result = subprocess.run(args, env=env, capture_output=True, text=True, timeout=timeout * TIMEOUT_SCALE)
    if result.returncode != 0:
        raise StepFailed(f"{what}: {' '.join(map(str, args))} exited with {result.returncode}: "
                         f"{(result.stderr or result.stdout).strip()}")
    return result.stdout


def scratch_environment(work, name):
    """The environment of one scenario: its own home, XDG folders and temporary folder."""
    home = work / "home"
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("XDG_", "QT_", "DISPLAY", "WAYLAND", "DBUS_", "GNOME_KEYRING"))}
    env.update(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"), XDG_DATA_HOME=str(home / ".local/share"),
               XDG_CACHE_HOME=str(home / ".cache"), XDG_RUNTIME_DIR=str(work / "runtime"),
               TMPDIR=str(work / "tmp"), LANG="C.UTF-8", LC_ALL="C.UTF-8", VELMORANT_OPERATOR_BUS=name)
    for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"):
        Path(env[key]).mkdir(parents=True, exist_ok=True)
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    return env


def main_for(run, argv, private_mounts=False):
    """Runs one scenario: python3 scenario_x.py --binary PATH --work DIR. With `private_mounts`
    it runs in a mount namespace of its own, so that the drives it mounts are seen by nothing
    else on the machine and go away with it."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args(argv)
    name = Path(sys.argv[0]).stem.removeprefix("scenario_")
    work = Path(options.work).absolute() / name
    # The whole scenario runs inside a private session bus of its own, started with the scratch
    # home so that the services it starts (the secret store) keep their files there too.
    if os.environ.get("VELMORANT_OPERATOR_BUS") != name:
        for tool in ("Xvfb", "openbox", "xdotool", "dbus-run-session", "gnome-keyring-daemon", "import", "xprop"):
            try:
                if not require(tool):
                    return 0
            except StepFailed as error:
                print(error)
                return 1
        prefix = []
        if private_mounts:
            try:
                if not require("unshare") or not privileged(f"scenario {name}"):
                    return 0
            except StepFailed as error:
                print(error)
                return 1
            prefix = ["unshare", "--mount", "--propagation", "private", "--"]
        shutil.rmtree(work, ignore_errors=True)
        work.mkdir(parents=True)
        return subprocess.run([*prefix, "dbus-run-session", "--", sys.executable, sys.argv[0], *argv],
                              env=scratch_environment(work, name)).returncode
    sc = Scenario(name, os.path.abspath(options.binary), work)
    print(f"scenario {name} (work folder {work})", flush=True)
    status = 0
    try:
        sc.start_desktop()
        run(sc)
        print(f"scenario {name} passed in {time.monotonic() - sc.started:.1f} s")
    except StepFailed as error:
        sc.fail_report(error)
        status = 1
    except Exception:
        sc.fail_report(traceback.format_exc())
        status = 1
    finally:
        sc.stop_desktop()
        # Recordings run at megabytes a second: a passing scenario leaves nothing, a failing one
        # its log, dump and screenshots; VELMORANT_OPERATOR_KEEP=1 keeps everything.
        if os.environ.get("VELMORANT_OPERATOR_KEEP") != "1":
            shutil.rmtree(work if status == 0 else work / "home/Videos", ignore_errors=True)
    return status
