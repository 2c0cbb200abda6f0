#!/usr/bin/env bash
# Starts the real application: in a window under Xvfb (closed by its close button, and by
# SIGINT) and headless (ended by SIGTERM). Each run must exit 0 and leave the state saved
# in "standalone.settings"; the windowed run leaves a screenshot.
set -euo pipefail
app=$1
out=$2
rm -rf "$out"; mkdir -p "$out"

settings_of() { echo "$1/.config/Tolland Rook/Amps/Vesper Amp/standalone.settings"; }
unset XDG_CONFIG_HOME

check_saved() {
  local file; file=$(settings_of "$1")
  [ -s "$file" ] || { echo "FAIL: $2: no settings file at $file"; exit 1; }
  grep -q 'name="filterState"' "$file" || { echo "FAIL: $2: state not saved"; exit 1; }
}

wait_exit() { # pid label
  local status=0
  for _ in $(seq 1 100); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then kill -KILL "$1"; echo "FAIL: $2: did not quit"; exit 1; fi
  wait "$1" || status=$?
  [ "$status" -eq 0 ] || { echo "FAIL: $2: exit code $status"; exit 1; }
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"

start_windowed() { # home
  HOME=$1 "$app" >"$1.log" 2>&1 &
  pid=$!
  for _ in $(seq 1 100); do
    wid=$(xdotool search --name "Vesper Amp" 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break; sleep 0.1
  done
  [ -n "$wid" ] || { echo "FAIL: no window appeared"; cat "$1.log"; exit 1; }
  sleep 1
}

# 1. Window, screenshot, close button.
home="$out/home-window"; mkdir -p "$home"
start_windowed "$home"
import -window root "$out/window.png"
spread=$(convert "$out/window.png" -format '%[fx:standard_deviation]' info:)
awk "BEGIN { exit !($spread > 0.01) }" || { echo "FAIL: screenshot is blank"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH - 18)) $((Y + 13)) click 1
wait_exit "$pid" "close button"
check_saved "$home" "close button"

# 2. Window, SIGINT.
home="$out/home-sigint"; mkdir -p "$home"
start_windowed "$home"
kill -INT "$pid"
wait_exit "$pid" "SIGINT"
check_saved "$home" "SIGINT"

# 3. No display, SIGTERM.
home="$out/home-headless"; mkdir -p "$home"
env -u DISPLAY HOME="$home" "$app" >"$home.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" || { echo "FAIL: headless run ended by itself"; cat "$home.log"; exit 1; }
kill -TERM "$pid"
wait_exit "$pid" "SIGTERM headless"
check_saved "$home" "SIGTERM headless"

echo "standalone app: window, close, SIGINT and headless SIGTERM all quit cleanly"
