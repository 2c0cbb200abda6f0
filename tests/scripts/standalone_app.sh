#!/usr/bin/env bash
# Starts the real application: in a window under Xvfb (closed by its close button, and by
# SIGINT), with muted settings left in the earlier user folder, and headless (ended by
# SIGTERM). Each run must exit 0 and leave the state saved in "standalone.settings"; the
# windowed runs leave screenshots.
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

. "$(dirname "$0")/../support/private_display.sh"
private_display "$out" 1600x1000x24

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
grep -q 'name="shouldMuteInput" val="0"' "$(settings_of "$home")" || { echo "FAIL: a first start muted the input"; exit 1; }

# 2. Window, SIGINT.
home="$out/home-sigint"; mkdir -p "$home"
start_windowed "$home"
kill -INT "$pid"
wait_exit "$pid" "SIGINT"
check_saved "$home" "SIGINT"

# 3. Settings an earlier build left in "Application Support" with the input muted: they move
#    to the user folder, the window shows the mute bar, its "Unmute" button unmutes and the
#    choice is stored.
home="$out/home-muted"; old="$home/.config/Application Support/Tolland Rook/Amps/Vesper Amp"
mkdir -p "$old"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="shouldMuteInput" val="1"/>\n</PROPERTIES>\n' >"$old/standalone.settings"
start_windowed "$home"
[ ! -e "$home/.config/Application Support" ] || { echo "FAIL: the earlier user folder was not moved"; exit 1; }
bar_of() { convert "$1" -fill black +opaque "#FAFAD2" -fill white -opaque "#FAFAD2" -trim -format '%w %h %X %Y' info: 2>/dev/null; }
import -window root "$out/muted.png"
read -r bar_w bar_h bar_x bar_y <<<"$(bar_of "$out/muted.png")"
[ "${bar_w:-0}" -gt 200 ] && [ "${bar_h:-0}" -gt 15 ] || { echo "FAIL: no mute bar in the window ($bar_w x $bar_h)"; exit 1; }
xdotool mousemove $((bar_x + bar_w - 40)) $((bar_y + bar_h / 2)) click 1
sleep 1
import -window root "$out/unmuted.png"
read -r bar_w bar_h _ _ <<<"$(bar_of "$out/unmuted.png")"
[ "${bar_w:-0}" -le 200 ] || { echo "FAIL: the mute bar stayed after Unmute"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$wid")"
xdotool mousemove $((X + WIDTH - 18)) $((Y + 13)) click 1
wait_exit "$pid" "close button after unmute"
grep -q 'name="shouldMuteInput" val="0"' "$(settings_of "$home")" || { echo "FAIL: Unmute was not stored"; exit 1; }

# 4. No display, SIGTERM (a display that never exists: unset, the framework would try ":0").
home="$out/home-headless"; mkdir -p "$home"
DISPLAY=:65000 HOME="$home" "$app" >"$home.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" || { echo "FAIL: headless run ended by itself"; cat "$home.log"; exit 1; }
kill -TERM "$pid"
wait_exit "$pid" "SIGTERM headless"
check_saved "$home" "SIGTERM headless"

echo "standalone app: window, close, SIGINT, the mute bar's Unmute and headless SIGTERM all work"
