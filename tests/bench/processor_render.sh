#!/usr/bin/env bash
# Renders the real DI riffs through a real capture and a real cabinet with processor_bench --render
# in a fresh home, and checks that broken inputs fail with a message instead of a crash.
#   processor_render.sh PROCESSOR_BENCH FIXTURES_FOLDER OUTPUT_FOLDER
set -uo pipefail
bench=$1 fixtures=$2 out=$3
if [ ! -d "$fixtures/real/di" ] || [ ! -f "$fixtures/real/nam/Mesa Mk3 HiGain.nam" ]; then
  echo "skipped: the shared fixtures are absent ($fixtures)"
  exit 77
fi
rm -rf "$out"; mkdir -p "$out"
export HOME="$out/home"; mkdir -p "$HOME"
response="$fixtures/real/ir/ampeg.wav"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Where this processor looks for devices: it says so when it finds none.
first=$("$bench" --render "$fixtures/real/di/riff-clean-chords.wav" "$out/dry.wav" --response "$response" 2>&1)
echo "$first"
devices=$(sed -n 's/^device: none in \(.*\); the amp stage passes the signal$/\1/p' <<<"$first")
[ -n "$devices" ] || { echo "FAIL: no Devices folder named"; exit 1; }
# Broken requests: a message and exit 1, never a crash or a silent default.
head -c 3000 /dev/urandom > "$out/damaged.state"
printf 'RIFF\x10\x00\x00\x00WAVEjunk' > "$out/damaged.wav"
di="$fixtures/real/di/guitar-open-E2.wav"
while IFS='|' read -r name args; do
  eval "set -- $args"
  log=$("$bench" --render "$@" 2>&1)
  code=$?
  echo "$name: exit $code: $(grep '^render:' <<<"$log" | head -1)"
  [ $code -eq 1 ] || fail "$name: exit $code (expected 1)"
  grep -q '^render: ' <<<"$log" || fail "$name: no message"
done <<EOF2
missing input|"$out/none.wav" "$out/x.wav" --response "$response"
damaged input|"$out/damaged.wav" "$out/x.wav" --response "$response"
damaged state|"$di" "$out/x.wav" --state "$out/damaged.state" --response "$response"
damaged response|"$di" "$out/x.wav" --response "$out/damaged.wav"
missing response|"$di" "$out/x.wav" --response "$out/none.wav"
EOF2
# Without a response file the active channel's drawn cabinet plays.
log=$("$bench" --render "$di" "$out/x.wav" 2>&1)
code=$?
echo "channel cabinet: exit $code: $(grep '^cabinet:' <<<"$log" | head -1)"
[ $code -eq 0 ] || fail "channel cabinet: exit $code"
grep -q '^cabinet: ' <<<"$log" || fail "channel cabinet: no cabinet named"

mkdir -p "$devices" && cp "$fixtures/real/nam/Mesa Mk3 HiGain.nam" "$devices/"
for riff in riff-clean-chords riff-lead-after-silence riff-sustain-then-palm-mutes; do
  log=$("$bench" --render "$fixtures/real/di/$riff.wav" "$out/$riff.wav" --device MKIII --response "$response" 2>&1)
  code=$?
  echo "$log"
  [ $code -eq 0 ] || { fail "$riff: exit $code"; continue; }
  grep -q '^device: MKIII (capture Mesa Mk3 HiGain.nam)' <<<"$log" || fail "$riff: the device did not play"
  line=$(grep '^output: ' <<<"$log")
  read -r samples inputs latency peak rms < <(sed -n 's/^output: [^,]*, \([0-9]*\) samples (input \([0-9]*\) + latency \([0-9]*\)).*peak \([-0-9.]*\) dBFS, rms \([-0-9.]*\) dBFS, finite$/\1 \2 \3 \4 \5/p' <<<"$line")
  [ -n "${samples:-}" ] || { fail "$riff: output line unreadable or not finite: $line"; continue; }
  [ "$samples" -eq $((inputs + latency)) ] || fail "$riff: $samples samples, expected $inputs + $latency"
  [ "$latency" -ge 0 ] && [ "$latency" -le 4096 ] || fail "$riff: latency $latency"
  awk -v p="$peak" -v r="$rms" 'BEGIN { exit !(p <= 0.5 && p > -30 && r > -50 && r < p) }' || fail "$riff: peak $peak dBFS, rms $rms dBFS"
  [ -s "$out/$riff.wav" ] || fail "$riff: no output file"
done

log=$("$bench" --render "$fixtures/real/di/guitar-open-E2.wav" "$out/x.wav" --device "No Such Amp" --response "$response" 2>&1)
[ $? -eq 1 ] && grep -q '^render: no device "No Such Amp" .*(there: MKIII)' <<<"$log" || fail "unknown device: $log"

[ $failures -eq 0 ] && echo "render checks passed" || { echo "$failures failure(s)"; exit 1; }
