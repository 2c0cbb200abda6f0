#!/usr/bin/env bash
# The open window at rest: the real stand-alone under Xvfb, driven by a dummy JACK server
# (48 kHz, 64 frames), with the CPU sky and with the sky off, at the start size (1024x576) and at
# the largest (2048x1153). Each case starts the program afresh in a new HOME (nothing of a user's
# settings is read: the first-start patch plays), lets it settle for 5 s, then reads each thread's
# CPU from /proc for 10 s. Prints, per case, the message thread's CPU, JUCE's timer thread's, the
# audio thread's (JACK's real-time client thread) and each other busy thread's, by name, in % of
# one core; with ROUNDS > 1 the cases are interleaved round by round and a summary gives the range.
# JACK's dummy inputs are silent, and a silent chain skips most of its work; so a fifth case plays
# jack_simple_client's sine (240 Hz) into both inputs (sky off, start size) for the live audio
# thread's cost.
#   bash bench/window_bench.sh VESPERAMP [ROUNDS]
# VESPERAMP is the built program (`cmake --build DIR --target VesperAmp factory_folder`); its
# Factory folder is $VESPER_FACTORY_DIR, else the Factory folder beside it. Needs Debian's xvfb,
# x11-utils, xdotool and jackd2 (`apt-get install xvfb x11-utils xdotool jackd2`, or
# scripts/install-deps.sh). Pins nothing: a figure bench; the machine's load is printed with it.
# The last line is the message thread's CPU with the CPU sky at the start size, % of a core.
set -euo pipefail

app=${1:-}
rounds=${2:-1}
settle=5
span=10
[ -n "$app" ] && [ -x "$app" ] || { echo "usage: bash bench/window_bench.sh VESPERAMP [ROUNDS]" >&2; exit 2; }
[[ "$rounds" =~ ^[1-9][0-9]*$ ]] || { echo "window_bench: ROUNDS must be a positive number" >&2; exit 2; }
app=$(readlink -f "$app")
factory=${VESPER_FACTORY_DIR:-$(dirname "$app")/Factory}
[ -d "$factory" ] || { echo "window_bench: no Factory folder at $factory (build factory_folder or set VESPER_FACTORY_DIR)" >&2; exit 2; }
for tool in Xvfb xdpyinfo jackd jack_wait jack_lsp jack_connect jack_simple_client xdotool xwininfo; do
  command -v "$tool" >/dev/null || { echo "window_bench: $tool is missing (apt-get install xvfb x11-utils xdotool jackd2)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/window-bench.XXXXXX")
xvfb_pid="" jack_pid="" app_pid="" sine_pid="" keep_work=0

stop_app() {
  [ -n "$app_pid" ] || return 0
  kill -TERM "$app_pid" 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

stop_sine() {
  [ -n "$sine_pid" ] || return 0
  kill -TERM "$sine_pid" 2>/dev/null || true
  wait "$sine_pid" 2>/dev/null || true
  sine_pid=""
}

cleanup() {
  stop_sine
  stop_app
  for p in "$jack_pid" "$xvfb_pid"; do
    [ -n "$p" ] || continue
    kill -TERM "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  if [ "$keep_work" -eq 1 ]; then echo "window_bench: logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { keep_work=1; echo "window_bench: $*" >&2; exit 1; }

now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$((10#$t))"; }

# wait_until SECONDS COMMAND...: 0 once COMMAND succeeds (tried every 0.1 s), 1 when time runs out.
wait_until() {
  local deadline=$(($(now_us) + $1 * 1000000))
  shift
  until "$@"; do
    [ "$(now_us)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# The display: Xvfb on the first free number from 140, large enough for the largest window with
# its frame. Not the first free one: that is often :0, where any program started without DISPLAY
# would find (and draw into) the bench's screen.
display=""
for n in $(seq 140 199); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
  display=$n
  break
done
[ -n "$display" ] || fail "no free X display number in 140-199"
Xvfb ":$display" -screen 0 2560x1600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
xvfb_up() { kill -0 "$xvfb_pid" 2>/dev/null && xdpyinfo >/dev/null 2>&1; }
wait_until 10 xvfb_up || fail "Xvfb did not start on $DISPLAY (see xvfb.log)"

# The dummy JACK server, under a name of its own.
export JACK_DEFAULT_SERVER="vesper-window-bench-$$" JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 64 -C 2 -P 2 >"$work/jackd.log" 2>&1 &
jack_pid=$!
jack_up() { kill -0 "$jack_pid" 2>/dev/null && [ "$(jack_wait -s "$JACK_DEFAULT_SERVER" -c 2>/dev/null)" = running ]; }
wait_until 20 jack_up || fail "the dummy JACK server did not start (see jackd.log)"
# Running is not yet serving: a client that opens before the server lists its own ports finds no
# device, and the program then starts without audio. (The JACK tools find the server by
# JACK_DEFAULT_SERVER: Debian 12's `jack_lsp -s NAME` can abort in malloc.)
jack_ports() { jack_lsp 2>/dev/null | grep -qx "system:playback_1"; }
wait_until 20 jack_ports || fail "the dummy JACK server lists no ports (see jackd.log)"

clk_tck=$(getconf CLK_TCK)

# snapshot PID FILE: a line per thread: tid, CPU time in ns (schedstat's run time where the kernel
# keeps it, else stat's utime + stime), scheduling policy, name, voluntary context switches.
snapshot() {
  local t tid stat rest ns comm switches
  local -a f
  : >"$2"
  for t in /proc/"$1"/task/*; do
    tid=${t##*/}
    stat=$(cat "$t/stat" 2>/dev/null) || continue
    comm=$(cat "$t/comm" 2>/dev/null) || continue
    rest=${stat##*) }
    read -ra f <<<"$rest" # f[0] is the stat line's third field
    ns=""
    if read -r ns _ <"$t/schedstat" 2>/dev/null && [[ "$ns" =~ ^[0-9]+$ ]]; then :; else
      ns=$(((f[11] + f[12]) * 1000000000 / clk_tck))
    fi
    switches=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$t/status" 2>/dev/null || true)
    printf '%s\t%s\t%s\t%s\t%s\n' "$tid" "$ns" "${f[38]}" "$comm" "${switches:-0}" >>"$2"
  done
}

# The cockpit's window: its id in $window.
find_window() {
  window=$(xdotool search --onlyvisible --name "Vesper Amp" 2>/dev/null | head -n1 || true)
  [ -n "$window" ]
}

geometry() { xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'; }

jack_client_up() { jack_lsp 2>/dev/null | grep -qx "Vesper Amp:out_1"; }

results="$work/results.tsv"
: >"$results"

# run_case SKY WIDTH HEIGHT ROUND [sine]
run_case() {
  local sky=$1 width=$2 height=$3 round=$4 name="$1 $2x$3${5:+ $5}" home geom frame_w frame_h t0 t1 pid
  home="$work/home-$sky-$width-$round${5:+-$5}"
  mkdir -p "$home/.config" "$home/.local/share" "$home/.cache" "$home/.local/state"
  (
    cd "$home"
    exec env -u VESPER_ART_DIR -u VESPER_DETENT HOME="$home" XDG_CONFIG_HOME="$home/.config" \
      XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
      VESPER_FACTORY_DIR="$factory" VESPER_SKY="$sky" "$app"
  ) >"$work/app-$sky-$width-$round${5:+-$5}.log" 2>&1 &
  app_pid=$!
  pid=$app_pid # the message thread's id is the program's
  wait_until 30 find_window || fail "$name: no window within 30 s (see app-$sky-$width-$round${5:+-$5}.log)"
  wait_until 30 jack_client_up || fail "$name: the program did not join the JACK server within 30 s"

  # The program opens at the start size; the frame around the editor is what the window has more.
  geom=$(geometry)
  frame_w=$((${geom%x*} - 1024))
  frame_h=$((${geom#*x} - 576))
  [ "$frame_w" -ge 0 ] && [ "$frame_w" -le 40 ] && [ "$frame_h" -ge 0 ] && [ "$frame_h" -le 80 ] ||
    fail "$name: the window opened at $geom, not the cockpit at 1024x576"
  xdotool windowmove "$window" 0 0
  if [ "$width" -ne 1024 ] || [ "$height" -ne 576 ]; then
    xdotool windowsize "$window" $((width + frame_w)) $((height + frame_h))
    wait_until 5 test "$(geometry)" = "$((width + frame_w))x$((height + frame_h))" ||
      fail "$name: the window did not take the size $((width + frame_w))x$((height + frame_h))"
  fi
  if [ -n "${5:-}" ]; then
    jack_simple_client vesper-bench-sine >"$work/sine.log" 2>&1 &
    sine_pid=$!
    sine_up() { jack_lsp 2>/dev/null | grep -qx "vesper-bench-sine:output1"; }
    wait_until 10 sine_up || fail "$name: jack_simple_client did not start (see sine.log)"
    jack_connect vesper-bench-sine:output1 "Vesper Amp:in_1" && jack_connect vesper-bench-sine:output1 "Vesper Amp:in_2" ||
      fail "$name: cannot connect the sine to the program's inputs"
  fi
  sleep "$settle"

  snapshot "$app_pid" "$work/before"
  t0=$(now_us)
  sleep "$span"
  snapshot "$app_pid" "$work/after"
  t1=$(now_us)
  kill -0 "$app_pid" 2>/dev/null || fail "$name: the program ended while measured (see its log)"
  jack_client_up || fail "$name: the program left the JACK server while measured"
  stop_sine
  stop_app

  # Per thread: % of one core over the span (a thread born within it counts from 0). The audio
  # thread is JACK's real-time client thread (the busiest, should there be more than one); its
  # wake-ups a second show that JACK calls it each period (48000 / 64 = 750).
  awk -F'\t' -v pid="$pid" -v us=$((t1 - t0)) -v name="$name" -v round="$round" '
    NR == FNR { before[$1] = $2; woken[$1] = $5; next }
    {
      pct = ($2 - ($1 in before ? before[$1] : 0)) / (us * 10)
      wakes = ($5 - ($1 in woken ? woken[$1] : 0)) * 1e6 / us
      if ($1 == pid) msg = pct
      else if ($4 == "JUCE Timer") timer += pct
      else if ($3 == 1 || $3 == 2) { rt[++nrt] = pct; rtname[nrt] = $4; rtwakes[nrt] = wakes; if (audio == 0 || pct > rt[audio]) audio = nrt }
      else if (pct >= 0.1) others = others sprintf(" %s=%.2f", $4, pct)
    }
    END {
      for (i = 1; i <= nrt; ++i) if (i != audio) others = others sprintf(" %s(rt)=%.2f", rtname[i], rt[i])
      printf "%s\t%s\t%.2f\t%.2f\t%s\t%s\t%s\n", name, round, msg, timer, audio ? sprintf("%.2f", rt[audio]) : "none", others == "" ? "-" : substr(others, 2), audio ? sprintf("%.0f", rtwakes[audio]) : 0
    }
  ' "$work/before" "$work/after" >>"$results"
  if [ "$(tail -n1 "$results" | cut -f5)" = none ]; then
    fail "$name: no real-time thread: the program is not driven by JACK (see jackd.log)"
  fi
  [ "$(tail -n1 "$results" | cut -f7)" -ge 375 ] ||
    fail "$name: the audio thread woke $(tail -n1 "$results" | cut -f7) times a second, not once a JACK period"
}

report_last() { tail -n1 "$results" | awk -F'\t' '{ printf "window_bench: round %s, %s: message %s %%, timer %s %%, audio %s %%\n", $2, $1, $3, $4, $5 }'; }

echo "window_bench: $app"
echo "window_bench: Xvfb $DISPLAY (Mesa software GL), JACK dummy 48000 Hz / 64 frames, settle ${settle} s, measured ${span} s, $rounds round(s)"
echo "window_bench: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) at start"
for round in $(seq 1 "$rounds"); do
  for size in "1024 576" "2048 1153"; do
    for sky in cpu off; do
      run_case "$sky" ${size% *} ${size#* } "$round"
      report_last
    done
  done
  run_case off 1024 576 "$round" sine
  report_last
done
echo "window_bench: load average $(cut -d' ' -f1-3 /proc/loadavg) at the end"

echo
echo "CPU per thread, % of one core over ${span} s (audio/s: the audio thread's wake-ups a second;"
echo "other threads: those at 0.1 % or more)"
awk -F'\t' '
  BEGIN { printf "%-19s %5s %9s %11s %12s %9s  %s\n", "sky size", "round", "message", "JUCE Timer", "audio (JACK)", "audio/s", "other threads" }
  { printf "%-19s %5s %9s %11s %12s %9s  %s\n", $1, $2, $3, $4, $5, $7, $6 }
' "$results"
if [ "$rounds" -gt 1 ]; then
  echo
  echo "Range over the rounds, % of one core"
  awk -F'\t' '
    function span(v,    a, k, n, lo, hi) { n = split(v, a, " "); lo = hi = a[1]; for (k = 2; k <= n; ++k) { if (a[k] + 0 < lo + 0) lo = a[k]; if (a[k] + 0 > hi + 0) hi = a[k] } return lo == hi ? lo : lo " - " hi }
    !($1 in seen) { seen[$1] = 1; order[++n] = $1 }
    { msg[$1] = msg[$1] " " $3; timer[$1] = timer[$1] " " $4; audio[$1] = audio[$1] " " $5 }
    END {
      printf "%-19s %15s %15s %15s\n", "sky size", "message", "JUCE Timer", "audio (JACK)"
      for (i = 1; i <= n; ++i) { c = order[i]; printf "%-19s %15s %15s %15s\n", c, span(msg[c]), span(timer[c]), span(audio[c]) }
    }
  ' "$results"
fi
echo
awk -F'\t' '$1 == "cpu 1024x576" { v = v == "" ? $3 : v " " $3 } END { n = split(v, a, " "); s = 0; for (i = 1; i <= n; ++i) s += a[i]; printf "window at rest, message thread, CPU sky at 1024x576: %.2f %% of a core\n", s / n }' "$results"
