#!/usr/bin/env bash
# The web export on the real application under Xvfb: MERIDIAN_WEB_EXPORT names a folder that
# does not exist yet; the app must make it, write "places.json" (CR LF, no byte-order mark), the
# three "cabin" images at their sizes and finally "done.txt", then end with exit code 0 on SIGTERM.
set -euo pipefail
app=$1
out=$2
build=$(cd "$(dirname "$app")" && pwd)
rm -rf "$out"; mkdir -p "$out"

. "$(dirname "$0")/../support/private_display.sh"
private_display "$out" 1600x1000x24

home="$out/home"; mkdir -p "$home"
web="$out/web/new folder"
unset XDG_CONFIG_HOME
HOME=$home VESPER_ART_DIR="$build/Factory/Faces/VesperAmp" MERIDIAN_WEB_EXPORT=$web "$app" >"$out/app.log" 2>&1 &
pid=$!

for _ in $(seq 1 2400); do
  [ -f "$web/done.txt" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$out/app.log"; echo "FAIL: the app ended during the export"; exit 1; }
  sleep 0.1
done
[ -f "$web/done.txt" ] || { cat "$out/app.log"; kill -KILL "$pid"; echo "FAIL: no done.txt"; exit 1; }
[ "$(cat "$web/done.txt")" = "done" ] || { echo "FAIL: done.txt says $(cat "$web/done.txt")"; exit 1; }

places="$web/places.json"
[ -s "$places" ] || { echo "FAIL: no places.json"; exit 1; }
[ "$(head -c 3 "$places" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || { echo "FAIL: places.json has a BOM"; exit 1; }
grep -q $'\r$' "$places" || { echo "FAIL: places.json lines do not end in CR LF"; exit 1; }
grep -q '"format": "meridian-web-face"' "$places" || { echo "FAIL: no format"; exit 1; }
grep -q '"schema": 4' "$places" || { echo "FAIL: no schema 4"; exit 1; }

size_of() { identify -format '%wx%h' "$1" 2>/dev/null || echo unreadable; }
for pair in "cabin.webp 3344x1882" "cabin@1x.webp 1672x941" "cabin@half.webp 836x470"; do
  set -- $pair
  [ -s "$web/$1" ] || { echo "FAIL: no $1"; exit 1; }
  if identify -list format 2>/dev/null | grep -qi webp; then
    [ "$(size_of "$web/$1")" = "$2" ] || { echo "FAIL: $1 is $(size_of "$web/$1"), not $2"; exit 1; }
  fi
done

kill -TERM "$pid"
status=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "FAIL: did not quit on SIGTERM"; exit 1; fi
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status after SIGTERM"; exit 1; }
echo "web export passed; files in $web"
