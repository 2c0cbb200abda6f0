# A private X server for the window tests: Xvfb on the first free display, no TCP, a 24-bit
# screen of the size given (default 1600x1000x24).
#   bash private_display.sh [SIZE] 3>FILE   becomes the server; its display number goes to FILE
#   . private_display.sh; private_display OUT [SIZE]
#                                           starts it (log in OUT/xvfb.log), stops it when the
#                                           shell exits and exports DISPLAY
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  exec Xvfb -displayfd 3 -screen 0 "${1:-1600x1000x24}" -nolisten tcp
fi

private_display() { # out [size]
  bash "${BASH_SOURCE[0]}" "${2:-1600x1000x24}" 3>"$1/display" >"$1/xvfb.log" 2>&1 &
  private_display_pid=$!
  trap 'kill $private_display_pid 2>/dev/null || true' EXIT
  for _ in $(seq 1 50); do [ -s "$1/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$1/display")"
}
