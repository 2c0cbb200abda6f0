#!/usr/bin/env bash
# The program first_run.sh built, started as scripts/run.sh starts it (no build here), on damaged
# files: settings files damaged as users meet them (unclosed, cut in half, unreadable, nested past
# reason, a device, a pipe), one start each, and every file of ../shared/fixtures/broken placed
# where the program reads its kind, in the user folder and in a copy of the Factory folder, at
# one start (with a start more for each further picture of the single SVG and still-sky places).
# Each start must show its window within 5 s, end with 0 on SIGTERM, keep each settings file it
# could not use as "<name>.damaged" (the same bytes, where it was a regular file) and name each
# file it refused in "problems.log". Screenshots go to BUILD/gui-review/damaged-files/.
#   bash tests/stages/damaged_files.sh [OUT [BUILD]]   (OUT: build/damaged-files, BUILD: build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
out=$(realpath -m "${1:-$root/build/damaged-files}")
build=$(realpath -m "${2:-$root/build/release}")
fixtures=$root/../shared/fixtures/broken
app=$build/VesperAmp
window_limit=5  # seconds from the program's start to its window
product="Tolland Rook/Amps/Vesper Amp"

if [ ! -d "$fixtures" ]; then
  echo "damaged files: skipped: the broken fixtures are not there ($fixtures)"
  exit 0
fi
if [ ! -x "$app" ] || [ ! -d "$build/Factory/Faces/VesperAmp" ]; then
  echo "FAIL: damaged files: no program or Factory folder in $build: run tests/stages/first_run.sh first"
  exit 1
fi

. tests/stages/stage_lib.sh
. tests/support/private_display.sh
rm -rf "$out"; mkdir -p "$out"
shots=$build/gui-review/damaged-files
rm -rf "$shots"; mkdir -p "$shots"
private_display "$out" 1600x1000x24
pid=""
trap stage_cleanup EXIT
start_dummy_jack "$out" "vesper-damaged-$$" || { echo "FAIL: damaged files: the dummy JACK server did not start (see $out/jackd.log)"; exit 1; }

# A settings-only start reads the Factory folder as shipped: one copy serves them all.
pristine=$out/factory-as-built
cp -r "$build/Factory" "$pristine"

# --- What each start expects -------------------------------------------------------------------
# Per start, reset by new_start:
#   set_aside:  "name|placed copy" for each settings file that cannot be used (copy empty: not a
#               regular file, so only its being kept aside is checked)
#   keep:       names of good settings files that must stay in place
#   must:       "path|fixture" of each file the program reads at start and must refuse
#   may:        the same for files it may refuse or load (the fixture's notes allow either)
#   one_of:     files of which at least one is read at start and refused (the factory responses:
#               every one is read, those the channels play are decoded)
#   unread:     files placed where this start does not read them (named here for the record)
new_start() {
  name=$1
  dir=$out/$name
  home=$dir/home
  config=$dir/config
  user=$config/$product
  factory=$pristine
  sky=""
  mkdir -p "$home" "$user" "$dir/placed"
  set_aside=(); keep=(); must=(); may=(); one_of=(); unread=()
}

own_factory() { factory=$dir/Factory; cp -r "$build/Factory" "$factory"; }

# The fixtures' notes allow these to load (whole, in part or without their bad part).
declare -A may_load
for f in aiff_truncated.aif nam_bad_metadata_types.nam nam_container_nested_64.nam \
  nam_deep_nested_metadata.nam nam_future_version.nam nam_metadata_array.nam \
  wav_chunk_size_past_end_list.wav wav_riff_size_zero.wav wav_truncated_mid_data.wav \
  webp_actually_png.webp png_bad_crc_idat.png jpeg_progressive_cut_half.jpg \
  svg_nested_100000.svg svg_doctype_external_entity.svg svg_entity_expansion_bomb.svg \
  svg_long_path.svg svg_path_command_without_number.svg svg_stroke_huge_coordinates.svg \
  font_glyf_length_past_end.ttf; do
  may_load[$f]=1
done

fixture_path() { if [ -f "$fixtures/$1" ]; then echo "$fixtures/$1"; else echo "$fixtures/art/$1"; fi; }

# place CLASS FIXTURE DEST: copies a fixture to DEST; CLASS is read (must or may, by the
# fixture), one_of or unread.
place() {
  mkdir -p "$(dirname "$3")"
  rm -f "$3"
  cp "$(fixture_path "$2")" "$3"
  chmod u+w "$3"
  local entry="$3|$2"
  case "$1" in
    read) if [ -n "${may_load[$2]:-}" ]; then may+=("$entry"); else must+=("$entry"); fi ;;
    one_of) one_of+=("$entry") ;;
    unread) unread+=("$entry") ;;
  esac
}

# place_settings NAME SOURCE: a settings file of the user folder, kept in placed/ to compare.
place_settings() {
  cp "$2" "$user/$1"
  cp "$2" "$dir/placed/$1"
}

# Good settings files of the clean start, where the case damages none of them.
place_good_settings() {
  local f
  for f in "$base"/*; do
    [ -e "$f" ] || continue
    local n; n=$(basename "$f")
    [[ " $* " == *" $n "* ]] && continue
    cp "$f" "$user/$n"
    keep+=("$n")
  done
}

logged() { [ -f "$user/problems.log" ] && grep -qF -e "refused  $1" -e "kept aside  $1" "$user/problems.log"; }

# --- One start ---------------------------------------------------------------------------------
rows=()
failures=()
failed_starts=()
fail_here() { start_failures+=("$*"); }
# late_fail START MESSAGE: a failed check of a start.
late_fail() {
  failures+=("$1: $2")
  [[ " ${failed_starts[*]+"${failed_starts[*]}"} " == *" $1 "* ]] || failed_starts+=("$1")
}

# run_start [ACTION]: starts the program for the current case, waits for its window, runs
# ACTION (a function) with the window up, takes the screenshot, ends it with SIGTERM and checks.
run_start() {
  start_failures=()
  local envs=(-u VESPER_ART_DIR -u VESPER_SKY) shown_text="none" exit_text="-" status=0
  [ -n "$sky" ] && envs+=("VESPER_SKY=$sky")
  local started; started=$(now_us)
  HOME="$home" XDG_CONFIG_HOME="$config" VESPER_FACTORY_DIR="$factory" env "${envs[@]}" \
    "$app" >"$dir/app.log" 2>&1 &
  pid=$!
  wait_for 30 visible_window "Vesper Amp" "$pid" || status=$?
  local shown; shown=$(now_us)
  if [ "$status" -eq 0 ]; then
    local wid=$window_id
    shown_text="$(seconds_between "$started" "$shown") s"
    awk -v a="$started" -v b="$shown" -v l="$window_limit" 'BEGIN { exit !((b - a) / 1e6 <= l) }' \
      || fail_here "the window took ${shown_text}, over ${window_limit} s"
    sleep 1.5 # its first frames
    [ $# -gt 0 ] && "$1" "$wid"
    import -window "$wid" "$shots/$name.png" 2>/dev/null || fail_here "no screenshot of the window"
  elif [ "$status" -eq 2 ]; then
    fail_here "the program ended before its window was up"
  else
    fail_here "no window within 30 s"
  fi
  if kill -0 "$pid" 2>/dev/null; then
    if stop_with_sigterm "$pid" 15; then
      exit_text=$exit_status
      [ "$exit_status" -eq 0 ] || fail_here "exit code $exit_status after SIGTERM"
    else
      exit_text="hung"
      fail_here "SIGTERM did not end it within 15 s (killed)"
    fi
  else
    exit_status=0
    wait "$pid" || exit_status=$?
    exit_text="$exit_status!"
    fail_here "it ended by itself with exit code $exit_status"
  fi
  pid=""
  check_results
  local lines=0
  [ -f "$user/problems.log" ] && lines=$(wc -l <"$user/problems.log") && cp "$user/problems.log" "$dir/problems.log"
  local verdict=ok
  if [ ${#start_failures[@]} -gt 0 ]; then
    verdict="FAIL (${#start_failures[@]})"
    local f
    for f in "${start_failures[@]}"; do late_fail "$name" "$f"; done
  fi
  rows+=("$(printf '%-24s %-8s %-5s %-11s %-9s %s' "$name" "$shown_text" "$exit_text" "$aside_text" "$lines" "$verdict")")
}

check_results() {
  local entry n copy kept good=0 bad=0
  for entry in "${set_aside[@]+"${set_aside[@]}"}"; do
    n=${entry%%|*}; copy=${entry#*|}
    kept=$user/$n.damaged
    if [ ! -e "$kept" ] && [ ! -L "$kept" ]; then
      fail_here "$n: no $n.damaged"; bad=$((bad + 1))
    elif [ -n "$copy" ] && ! { [ -r "$kept" ] || chmod u+r "$kept" 2>/dev/null; cmp -s "$copy" "$kept"; }; then
      fail_here "$n: $n.damaged differs from the file placed"; bad=$((bad + 1))
    else
      good=$((good + 1))
    fi
    logged "$user/$n" || fail_here "$n: problems.log has no line naming $user/$n"
  done
  for n in "${keep[@]+"${keep[@]}"}"; do
    [ -e "$user/$n.damaged" ] && fail_here "$n: a good file was kept aside as $n.damaged"
  done
  aside_text="-"
  [ ${#set_aside[@]} -gt 0 ] && aside_text="$good of ${#set_aside[@]}"

  local path fixture
  for entry in "${must[@]+"${must[@]}"}"; do
    path=${entry%%|*}; fixture=${entry#*|}
    logged "$path" || fail_here "no line names ${path#"$dir/"} ($fixture)"
  done
  if [ ${#one_of[@]} -gt 0 ]; then
    local named=0
    for entry in "${one_of[@]}"; do logged "${entry%%|*}" && named=$((named + 1)); done
    [ "$named" -gt 0 ] || fail_here "no line names any of the ${#one_of[@]} damaged factory responses"
  fi
  content_summary
}

# Counts of the content files placed and named, for the content starts.
content_summary() {
  local total=$(( ${#must[@]} + ${#may[@]} + ${#one_of[@]} + ${#unread[@]} ))
  [ "$total" -gt 0 ] || return 0
  count_named() { local c=0 e; for e in "$@"; do logged "${e%%|*}" && c=$((c + 1)); done; echo "$c"; }
  printf '%-24s %6d   %3d of %-3d   %3d of %-3d   %3d of %-3d   %3d of %d\n' "$name" "$total" \
    "$(count_named "${must[@]+"${must[@]}"}")" ${#must[@]} "$(count_named "${may[@]+"${may[@]}"}")" ${#may[@]} \
    "$(count_named "${one_of[@]+"${one_of[@]}"}")" ${#one_of[@]} "$(count_named "${unread[@]+"${unread[@]}"}")" ${#unread[@]} \
    >>"$out/content-summary.txt"
}

# --- The starts --------------------------------------------------------------------------------
# The clean start: the Factory folder as built, an empty user folder. It makes the real settings
# the damaged ones are cut from; the channel is set to EDGE (key 2) before it quits.
press_edge() {
  xdotool mousemove --window "$1" 200 540
  xdotool key 2
  sleep 0.5
}
new_start clean
run_start press_edge
base=$out/clean-settings
mkdir -p "$base"
for f in standalone.settings settings.json update.settings; do
  [ -f "$user/$f" ] && cp "$user/$f" "$base/$f"
done
if [ ! -f "$base/standalone.settings" ]; then
  late_fail clean "no standalone.settings saved at quit (the damaged ones are cut from one written here)"
  printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '' '<PROPERTIES>' \
    '  <VALUE name="shouldMuteInput" val="0"/>' '</PROPERTIES>' >"$base/standalone.settings"
fi
[ -s "$user/problems.log" ] && late_fail clean "problems.log has lines on a clean start"

# standalone.settings missing only its closing tag.
new_start standalone-unclosed
whole=$(<"$base/standalone.settings")
unclosed=${whole%</PROPERTIES>*}
[ "$unclosed" != "$whole" ] || late_fail standalone-unclosed "the saved settings have no </PROPERTIES> to take away"
printf '%s\n' "$unclosed" >"$dir/unclosed"
place_settings standalone.settings "$dir/unclosed"
set_aside+=("standalone.settings|$dir/placed/standalone.settings")
place_good_settings standalone.settings
run_start

# standalone.settings cut in half.
new_start standalone-half
size=$(stat -c %s "$base/standalone.settings")
head -c $((size / 2)) "$base/standalone.settings" >"$dir/half"
place_settings standalone.settings "$dir/half"
set_aside+=("standalone.settings|$dir/placed/standalone.settings")
place_good_settings standalone.settings
run_start

# standalone.settings of mode 000 (root reads it all the same).
if [ "$(id -u)" -eq 0 ]; then
  rows+=("$(printf '%-24s %s' standalone-mode-000 "skipped: running as root, who reads a mode 000 file anyway")")
else
  new_start standalone-mode-000
  place_settings standalone.settings "$base/standalone.settings"
  chmod 000 "$user/standalone.settings"
  set_aside+=("standalone.settings|$dir/placed/standalone.settings")
  place_good_settings standalone.settings
  run_start
  chmod -R u+rwX "$dir" 2>/dev/null || true
fi

# settings.json of 100,000 nested "[".
new_start settings-json-deep
printf '%*s' 100000 '' | tr ' ' '[' >"$dir/deep"
place_settings settings.json "$dir/deep"
set_aside+=("settings.json|$dir/placed/settings.json")
place_good_settings settings.json
run_start

# update.settings linked to /dev/zero.
new_start update-settings-zero
ln -s /dev/zero "$user/update.settings"
set_aside+=("update.settings|")
place_good_settings update.settings
run_start

# The Factory folder's midi.txt linked to /dev/urandom.
new_start midi-txt-urandom
own_factory
midi=$factory/Faces/VesperAmp/midi.txt
rm -f "$midi"; ln -s /dev/urandom "$midi"
must+=("$midi|midi.txt -> /dev/urandom")
place_good_settings
run_start

# settings.json as a named pipe.
new_start settings-json-pipe
mkfifo "$user/settings.json"
set_aside+=("settings.json|")
place_good_settings settings.json
run_start

# A device folder whose rig.json is a named pipe.
new_start rig-json-pipe
mkdir -p "$user/Devices/Piped Rig"
mkfifo "$user/Devices/Piped Rig/rig.json"
must+=("$user/Devices/Piped Rig|rig.json as a named pipe")
run_start

# Every content file at once, in a user folder with no settings (so the CLEAN channel plays, and
# with the sky off its still picture is read at the start).
new_start content
own_factory
sky=off
art=$factory/Faces/VesperAmp
webp_slots=(cockpit knob-drive knob-tone socket throttle-grip guard-closed guard-open guard-on fader-cap lamp-0 lamp-1 lamp-2 lamp-3)
mapfile -t webps < <(cd "$fixtures/art" && ls -- *.webp)
mapfile -t svgs < <(cd "$fixtures/art" && ls -- *.svg)
mapfile -t stills < <(cd "$fixtures/art" && ls -- *.png *.jpg)
mapfile -t fonts < <(cd "$fixtures/art" && ls -- *.otf *.ttf)
mapfile -t audio < <(cd "$fixtures" && ls -- *.wav *.aif)
mapfile -t captures < <(cd "$fixtures" && ls -- *.nam)
mapfile -t zips < <(cd "$fixtures" && ls -- *.zip)
mapfile -t responses < <(grep '^IRs/' "$factory/sets/VesperAmp.txt")
rounds=$(( ${#svgs[@]} > ${#stills[@]} ? ${#svgs[@]} : ${#stills[@]} ))

for i in "${!webps[@]}"; do
  if [ "$i" -lt ${#webp_slots[@]} ]; then
    place read "${webps[$i]}" "$art/${webp_slots[$i]}.webp"
  else
    place unread "${webps[$i]}" "$art/${webps[$i]}"
  fi
done
place read "${svgs[0]}" "$art/mark.svg"
[ ${#stills[@]} -gt 0 ] && place read "${stills[0]}" "$art/sky-clean.jpg"
still_slots=(sky-edge sky-crunch sky-hi-gain)
for i in "${!stills[@]}"; do
  [ "$i" -ge 1 ] && [ "$i" -le ${#still_slots[@]} ] && place unread "${stills[$i]}" "$art/${still_slots[$((i - 1))]}.jpg"
done
# The face font is built into the program: no folder is read for one.
for f in "${fonts[@]}"; do place unread "$f" "$art/$f"; done

# Factory responses: the set's files in order, each replaced by a damaged one.
for i in "${!responses[@]}"; do
  [ "$i" -lt ${#audio[@]} ] && place one_of "${audio[$i]}" "$factory/${responses[$i]}"
done
# Factory rigs: two packages replaced by damaged archives, one whose rig.json is cut in half.
place read "${zips[0]}" "$factory/Nova Edge.meridianrig.zip"
place read "${zips[1]}" "$factory/Nova Crunch.meridianrig.zip"
unpacked=$dir/unpacked
mkdir -p "$unpacked"
(cd "$unpacked" && cmake -E tar xf "$pristine/Nova Hi-Gain.meridianrig.zip")
rig_size=$(stat -c %s "$unpacked/rig.json")
head -c $((rig_size / 2)) "$unpacked/rig.json" >"$unpacked/rig.cut" && mv "$unpacked/rig.cut" "$unpacked/rig.json"
rm -f "$factory/Nova Hi-Gain.meridianrig.zip"
(cd "$unpacked" && cmake -E tar cf "$factory/Nova Hi-Gain.meridianrig.zip" --format=zip -- *)
must+=("$factory/Nova Hi-Gain.meridianrig.zip|Nova Hi-Gain with its rig.json cut in half")

# The user folder: captures (listed by the scan from their metadata; their weights are read only
# when a state names one), device packages (their rig.json is read at the scan), responses (this
# edition plays drawn cabinets: its IRs folder is not read) and presets (read when chosen).
for f in "${captures[@]}"; do place unread "$f" "$user/Devices/$f"; done
for f in "${zips[@]}"; do place read "$f" "$user/Devices/${f%.zip}.meridianrig.zip"; done
mkdir -p "$user/Devices/Nested Rig"
cp "$fixtures/nam_deep_unclosed.nam" "$user/Devices/Nested Rig/rig.json"
must+=("$user/Devices/Nested Rig|nam_deep_unclosed.nam as its rig.json")
for f in "${audio[@]}"; do place unread "$f" "$user/IRs/$f"; done
place unread webp_random_bytes.webp "$user/Presets/Random Bytes.vesperamp"
place unread svg_nested_100000.svg "$user/Presets/Nested.vesperamp"
place unread zip_truncated.zip "$user/Presets/Cut Archive.vesperamp"
run_start

# The further SVG and still-sky pictures, one start each, in the places read at the start.
for ((r = 1; r < rounds; r++)); do
  new_start "art-$((r + 1))"
  own_factory
  sky=off
  art=$factory/Faces/VesperAmp
  [ "$r" -lt ${#svgs[@]} ] && place read "${svgs[$r]}" "$art/mark.svg"
  [ "$r" -lt ${#stills[@]} ] && place read "${stills[$r]}" "$art/sky-clean.jpg"
  run_start
done

# --- The report --------------------------------------------------------------------------------
echo
echo "damaged files: time from the program's start to its window (limit ${window_limit} s), exit code on SIGTERM,"
echo "settings files kept aside as <name>.damaged, lines in problems.log"
printf '%-24s %-8s %-5s %-11s %-9s %s\n' start window exit .damaged log result
for row in "${rows[@]}"; do echo "$row"; done
echo
if [ -f "$out/content-summary.txt" ]; then
  echo "damaged files: content files placed, and how many of them problems.log names: those read at the start"
  echo "that must be refused, those that may be refused or loaded, the factory responses (at least one"
  echo "is played, so named) and those this start does not read (captures only listed, responses of the"
  echo "user's IRs folder, presets, fonts, pictures of places not shown)"
  printf '%-24s %6s   %-10s   %-10s   %-10s   %s\n' start placed must may responses "not read"
  cat "$out/content-summary.txt"
  echo
fi
echo "damaged files: screenshots in $shots, each start's files and log in $out"
if [ ${#failures[@]} -gt 0 ]; then
  echo
  echo "damaged files: ${#failures[@]} checks failed:"
  for f in "${failures[@]}"; do echo "  $f"; done
  for s in "${failed_starts[@]+"${failed_starts[@]}"}"; do
    echo
    if [ -s "$out/$s/problems.log" ]; then
      echo "--- $s: problems.log ($(wc -l <"$out/$s/problems.log") lines, first 40)"
      head -n 40 "$out/$s/problems.log"
    else
      echo "--- $s: no problems.log"
    fi
  done
  echo
  echo "FAIL: damaged files: ${#failures[@]} checks failed"
  exit 1
fi
echo "damaged files: every start opened its window in time, quit with 0, kept aside and named what it refused"
