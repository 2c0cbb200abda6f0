# What the stages share: waiting, the wall clock, a dummy JACK server, the program's window and
# its end on SIGTERM. Sourced from the repository's root:
#   . tests/stages/stage_lib.sh

# The wall clock in microseconds.
now_us() { local t=${EPOCHREALTIME/[.,]/}; echo "$((10#$t))"; }

# Seconds from one now_us to another, with one decimal.
seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'; }

# wait_for SECONDS COMMAND [ARG...]: runs COMMAND (in this shell, so that it may set variables)
# every 0.1 s until it succeeds (0); 1 when SECONDS pass first; 2 at once when COMMAND says 2
# (what it waits for can no longer come).
wait_for() {
  local limit=$1 deadline status
  shift
  deadline=$(($(now_us) + limit * 1000000))
  while :; do
    status=0
    "$@" || status=$?
    [ "$status" -eq 0 ] && return 0
    [ "$status" -eq 2 ] && return 2
    [ "$(now_us)" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# program_is PID PATH: 0 once process PID runs PATH, 2 when it has ended.
program_is() {
  kill -0 "$1" 2>/dev/null || return 2
  [ "$(readlink "/proc/$1/exe" 2>/dev/null || true)" = "$2" ]
}

# visible_window NAME [PID]: 0 when a visible window of that name is up (its id in $window_id);
# 2 when process PID, given, has ended.
visible_window() {
  window_id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
  [ -n "$window_id" ] && return 0
  [ -n "${2:-}" ] && ! kill -0 "$2" 2>/dev/null && return 2
  return 1
}

# has_ended PID: 0 once process PID is gone.
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# start_dummy_jack OUT NAME: a dummy JACK server of its own (log in OUT/jackd.log) for the
# programs started after it; its process in $jack_pid. 1 when it is not up within 20 s.
start_dummy_jack() {
  export JACK_DEFAULT_SERVER="$2" JACK_NO_AUDIO_RESERVATION=1
  jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 -C 2 -P 2 >"$1/jackd.log" 2>&1 &
  jack_pid=$!
  wait_for 20 jack_is_up
}

jack_is_up() {
  kill -0 "$jack_pid" 2>/dev/null || return 2
  [ "$(jack_wait -s "$JACK_DEFAULT_SERVER" -c 2>/dev/null)" = running ]
}

# stop_with_sigterm PID [SECONDS]: sends SIGTERM to the child PID and waits for it (10 s unless
# given); its exit code in $exit_status. 1, with the process killed, when it did not end.
stop_with_sigterm() {
  exit_status=""
  kill -TERM "$1" 2>/dev/null || true
  if ! wait_for "${2:-10}" has_ended "$1"; then
    kill -KILL "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
    return 1
  fi
  exit_status=0
  wait "$1" || exit_status=$?
}

# stage_cleanup: ends what a stage started: the program ($pid), the JACK server and the display.
stage_cleanup() {
  [ -n "${pid:-}" ] && kill -KILL "$pid" 2>/dev/null || true
  if [ -n "${jack_pid:-}" ]; then
    kill -TERM "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
  fi
  [ -n "${private_display_pid:-}" ] && kill "$private_display_pid" 2>/dev/null || true
}
