#!/usr/bin/env bash
# Starts the real executable on a virtual display, waits for its main deck window, then sends
# SIGTERM and expects a clean exit within the quit's watchdog (5 s) and the launch figure
# recorded exactly once. Usage: main-window-smoke.sh <velmorant executable>
set -euo pipefail
app="$1"
if ! command -v xvfb-run >/dev/null; then
  if [ "${CI:-}" = "true" ]; then echo "xvfb-run is missing (install xvfb)"; exit 1; fi
  echo "xvfb-run is missing; skipped"; exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" HOME="$work"
unset QT_QPA_PLATFORM
# A sanitizer build: the system's D-Bus library keeps one buffer for the process's life.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
xvfb-run -a "$app" --trace 2>"$work/stderr" &
runner=$!
shown=""
for _ in $(seq 1 200); do
  if grep -q "launchToFirstWindowMs=" "$work/stderr"; then shown=yes; break; fi
  sleep 0.1
done
if [ -z "$shown" ]; then
  echo "the main window did not show within 20 s"; cat "$work/stderr"; kill -TERM "$runner" 2>/dev/null || true; exit 1
fi
pid=$(pgrep -P "$runner" -f "$app" | head -1 || true)
[ -n "$pid" ] || pid=$(pgrep -f "^$app --trace" | head -1)
kill -TERM "$pid"
status=0
for _ in $(seq 1 60); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  echo "still running 6 s after SIGTERM"; kill -KILL "$pid"; exit 1
fi
wait "$runner" || status=$?
if [ "$status" -ne 0 ]; then echo "exit status $status"; cat "$work/stderr"; exit 1; fi
count=$(grep -c "launchToFirstWindowMs=" "$work/stderr")
if [ "$count" -ne 1 ]; then echo "launch figure recorded $count times"; exit 1; fi
echo "main window shown and closed cleanly"
