#!/usr/bin/env bash
# The web export on the real application under Xvfb: MERIDIAN_WEB_EXPORT names a folder that
# does not exist yet; the app must make it, write "places.json" (CR LF, no byte-order mark), the
# three "cabin" images at their sizes, the cockpit's "cockpit.json", stills and key sprites, the
# poster, still and hole sets of every place (the CPU sky has no live frame, so every poster
# names its "-still" files) and finally "done.txt", then end with exit code 0 on SIGTERM.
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
HOME=$home VESPER_SKY=cpu VESPER_ART_DIR="$build/Factory/Faces/VesperAmp" MERIDIAN_WEB_EXPORT=$web "$app" >"$out/app.log" 2>&1 &
pid=$!

# A hang guard, not a measure: about 20 s on an idle machine, many times that on a loaded one.
limit=1200
deadline=$((SECONDS + limit))
while [ ! -f "$web/done.txt" ] && [ "$SECONDS" -lt "$deadline" ]; do
  kill -0 "$pid" 2>/dev/null || { cat "$out/app.log"; echo "FAIL: the app ended during the export"; exit 1; }
  sleep 0.1
done
[ -f "$web/done.txt" ] || { cat "$out/app.log"; kill -KILL "$pid"; echo "FAIL: no done.txt within $limit s"; exit 1; }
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

command -v jq >/dev/null || { kill -KILL "$pid"; echo "FAIL: jq is needed to read the description"; exit 1; }
has_webp=0; identify -list format 2>/dev/null | grep -qi webp && has_webp=1
check_size() { [ "$has_webp" = 0 ] || [ "$(size_of "$1")" = "$2" ] || { echo "FAIL: $1 is $(size_of "$1"), not $2"; exit 1; }; }

cockpit="$web/cockpit.json"
[ -s "$cockpit" ] || { echo "FAIL: no cockpit.json"; exit 1; }
grep -q $'\r$' "$cockpit" || { echo "FAIL: cockpit.json lines do not end in CR LF"; exit 1; }
[ "$(jq -c 'keys_unsorted' "$cockpit")" = '["glass","windshield","leverFrame","leverAxis","turboFrame","channels","lever"]' ] \
  || { echo "FAIL: cockpit.json holds $(jq -c 'keys_unsorted' "$cockpit")"; exit 1; }
[ "$(jq -c '.channels' "$cockpit")" = '["Clean","Edge","Crunch","Hi-Gain"]' ] || { echo "FAIL: cockpit.json channels"; exit 1; }

[ "$(jq -r '.stills | join(" ")' "$places")" = "sky-0.webp sky-1.webp sky-2.webp sky-3.webp" ] || { echo "FAIL: stills $(jq -c .stills "$places")"; exit 1; }
for i in 0 1 2 3; do [ -s "$web/sky-$i.webp" ] || { echo "FAIL: no sky-$i.webp"; exit 1; }; done
for key in hpf lpf; do
  for state in off on; do
    [ "$(jq -r ".world.filterKeys.$key.$state" "$places")" = "sprites/$key-key-$state.webp" ] || { echo "FAIL: world.filterKeys.$key.$state"; exit 1; }
    [ -s "$web/sprites/$key-key-$state.webp" ] || { echo "FAIL: no $key-key-$state sprite"; exit 1; }
  done
done

[ "$(jq '.posters | length' "$places")" = 4 ] || { echo "FAIL: $(jq '.posters | length' "$places") posters, not 4"; exit 1; }
case "$(jq -r .posterWindow "$places")" in still:*) ;; *) echo "FAIL: posterWindow $(jq -r .posterWindow "$places")"; exit 1;; esac
named=$(jq -r '[.poster, .poster1x, .posterHalf, (.posterStill, .posterHole | .poster, .poster1x, .posterHalf),
                (.posters[] | .poster, .poster1x, .posterHalf, (.still, .hole | .poster, .poster1x, .posterHalf))] | .[]' "$places")
[ "$(echo "$named" | wc -l)" = 45 ] || { echo "FAIL: $(echo "$named" | wc -l) poster names, not 45"; exit 1; }
for name in $named; do
  [ -s "$web/$name" ] || { echo "FAIL: $name is named but not written"; exit 1; }
  case "$name" in *-still.webp|*-hole.webp|*-still@*|*-hole@*) ;; *) echo "FAIL: $name is not a still or hole set"; exit 1;; esac
done
for shot in poster poster-0 poster-3; do
  check_size "$web/$shot-still.webp" 3344x1882
  check_size "$web/$shot-still@1x.webp" 1672x941
  check_size "$web/$shot-still@half.webp" 836x470
done

kill -TERM "$pid"
status=0
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; echo "FAIL: did not quit on SIGTERM"; exit 1; fi
wait "$pid" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: exit code $status after SIGTERM"; exit 1; }
echo "web export passed; files in $web"
