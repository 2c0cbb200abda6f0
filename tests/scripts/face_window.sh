#!/usr/bin/env bash
# The face's window checks: the face tests that need a display, run under Xvfb with the built
# art set; their screenshots are left in the output folder for a person to look at.
set -euo pipefail
out=$2
build=$(cd "$(dirname "$1")" && pwd)
rm -rf "$out"; mkdir -p "$out"

Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 50); do [ -s "$out/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$out/display")"

VESPER_ART_DIR="$build/Factory/Faces/VesperAmp" VESPER_FACE_SHOTS="$out" \
  "$build/tests/vesper_tests" --gtest_filter='FaceWindow.*' >"$out/tests.log" 2>&1 \
  || { cat "$out/tests.log"; echo "FAIL: face window checks"; exit 1; }
grep -q "\[  SKIPPED \]" "$out/tests.log" && { cat "$out/tests.log"; echo "FAIL: window checks skipped under Xvfb"; exit 1; }
[ -s "$out/face-window.png" ] || { echo "FAIL: no screenshot"; exit 1; }
echo "face window checks passed; screenshot in $out/face-window.png"
