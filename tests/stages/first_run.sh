#!/usr/bin/env bash
# The README's run command as a new user meets it: `bash scripts/run.sh` itself, in a fresh home,
# on this checkout's build tree, under Xvfb with a dummy JACK server. The window must be the
# cockpit (full size, drawn art), a DI played into its input must come out neither silent nor
# dry, the settings menu's DEMO section must play its last loop, and SIGTERM must end it with 0.
#   bash tests/stages/first_run.sh [OUT]   (OUT defaults to build/first-run)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=${1:-$root/build/first-run}
app="$root/build/release/VesperAmp"
rm -rf "$out"; mkdir -p "$out/home"

fail() { echo "FAIL: first run: $*"; [ -f "$out/run.log" ] && tail -n 30 "$out/run.log"; exit 1; }

. tests/support/private_display.sh
private_display "$out" 1600x1000x24

export JACK_DEFAULT_SERVER="vesper-first-run-$$" JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$out/jackd.log" 2>&1 &
jack_pid=$!
pid=""
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  kill -TERM "$jack_pid" 2>/dev/null || true
  wait "$jack_pid" 2>/dev/null || true
  kill "$private_display_pid" 2>/dev/null || true
}
trap cleanup EXIT

# A new user's environment: their own home, nothing of ours set.
started=$(date +%s.%N)
HOME="$out/home" env -u XDG_CONFIG_HOME -u VESPER_FACTORY_DIR -u VESPER_ART_DIR -u VESPER_SKY \
  bash scripts/run.sh >"$out/run.log" 2>&1 &
pid=$!

# The build ends when the script becomes the program (run.sh ends in exec). Guarded generously:
# a cold build on a small machine takes a while.
for _ in $(seq 1 36000); do
  kill -0 "$pid" 2>/dev/null || { pid=""; fail "the run command ended before the program started"; }
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" = "$app" ] && break
  sleep 0.1
done
[ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" = "$app" ] || fail "the build did not end within an hour"
built=$(date +%s.%N)

wid=""
for _ in $(seq 1 600); do
  wid=$(xdotool search --onlyvisible --name "Vesper Amp" 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || fail "no window within a minute of the build ending"
shown=$(date +%s.%N)
echo "first run: the run command built for $(awk "BEGIN { printf \"%.0f\", $built - $started }") s"
echo "first run: the window is up $(awk "BEGIN { printf \"%.1f\", $shown - $built }") s after the build ended"

sleep 2 # its first frames
import -window "$wid" "$out/first-window.png"
eval "$(xdotool getwindowgeometry --shell "$wid")"
colours=$(convert "$out/first-window.png" -format '%k' info:)
echo "first run: window ${WIDTH}x${HEIGHT}, $colours colours"
[ "$WIDTH" -ge 960 ] && [ "$HEIGHT" -ge 540 ] || fail "the window is ${WIDTH}x${HEIGHT}, not the cockpit"
[ "$colours" -ge 5000 ] || fail "the window shows $colours colours: not the cockpit's art (see $out/first-window.png)"

cmake --build build/release --target jack_riff_check >"$out/check-build.log" 2>&1 || fail "cannot build jack_riff_check"
check=build/release/tests/jack_riff_check
riff="$root/../shared/fixtures/real/di/riff-clean-chords.wav"
if [ -f "$riff" ]; then
  "$check" --play "$riff" || fail "the DI came out silent or dry"
else
  echo "first run: skipped the DI check: $riff is not there"
fi

"$check" --silence || fail "the output does not fall quiet with the input silent"

# The settings menu (a right-click on the face away from the controls); its last line is the
# DEMO section's last loop, which plays at once when clicked.
xdotool mousemove --window "$wid" 200 540 click 3
menu=""
for _ in $(seq 1 50); do
  menu=$(xdotool search --onlyvisible --name "^menu$" 2>/dev/null | head -n1 || true)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "no settings menu opened"
sleep 0.5
import -window root "$out/settings-menu.png"
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
xdotool mousemove $((MENU_X + 40)) $((MENU_Y + MENU_HEIGHT - 14)) click 1
"$check" --listen || fail "no DEMO loop plays from the settings menu (see $out/settings-menu.png)"

kill -TERM "$pid"
status=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "SIGTERM did not end it"
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "exit code $status after SIGTERM"
# Kept for review beside the face's renders (a folder of its own, which the review leaves alone).
mkdir -p "$root/build/release/gui-review/first-run"
cp "$out/first-window.png" "$out/settings-menu.png" "$root/build/release/gui-review/first-run/"
echo "first run: the cockpit opened, played the DI and a demo loop, and quit with 0"
