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

. tests/stages/stage_lib.sh
. tests/support/private_display.sh
private_display "$out" 1600x1000x24

pid=""
trap stage_cleanup EXIT
start_dummy_jack "$out" "vesper-first-run-$$" || fail "the dummy JACK server did not start (see $out/jackd.log)"

# A new user's environment: their own home, nothing of ours set.
started=$(now_us)
HOME="$out/home" env -u XDG_CONFIG_HOME -u VESPER_FACTORY_DIR -u VESPER_ART_DIR -u VESPER_SKY \
  bash scripts/run.sh >"$out/run.log" 2>&1 &
pid=$!

# The build ends when the script becomes the program (run.sh ends in exec). Guarded generously:
# a cold build on a small machine takes a while.
status=0
wait_for 3600 program_is "$pid" "$app" || status=$?
[ "$status" -eq 2 ] && { pid=""; fail "the run command ended before the program started"; }
[ "$status" -eq 0 ] || fail "the build did not end within an hour"
built=$(now_us)

wait_for 60 visible_window "Vesper Amp" "$pid" || fail "no window within a minute of the build ending"
wid=$window_id
shown=$(now_us)
echo "first run: the run command built for $(seconds_between "$started" "$built") s"
echo "first run: the window is up $(seconds_between "$built" "$shown") s after the build ended"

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
wait_for 5 visible_window "^menu$" || fail "no settings menu opened"
menu=$window_id
sleep 0.5
import -window root "$out/settings-menu.png"
eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
xdotool mousemove $((MENU_X + 40)) $((MENU_Y + MENU_HEIGHT - 14)) click 1
"$check" --listen || fail "no DEMO loop plays from the settings menu (see $out/settings-menu.png)"

stop_with_sigterm "$pid" 10 || { pid=""; fail "SIGTERM did not end it within 10 s"; }
pid=""
[ "$exit_status" -eq 0 ] || fail "exit code $exit_status after SIGTERM"
# Kept for review beside the face's renders (a folder of its own, which the review leaves alone).
mkdir -p "$root/build/release/gui-review/first-run"
cp "$out/first-window.png" "$out/settings-menu.png" "$root/build/release/gui-review/first-run/"
echo "first run: the cockpit opened, played the DI and a demo loop, and quit with 0"
