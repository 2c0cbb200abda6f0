#!/usr/bin/env bash
# The face's window checks: the face tests that need a display, run under Xvfb with the built
# art set; their screenshots are left in the output folder for a person to look at.
set -euo pipefail
out=$2
build=$(cd "$(dirname "$1")" && pwd)
rm -rf "$out"; mkdir -p "$out"

. "$(dirname "$0")/../support/private_display.sh"
private_display "$out" 1920x1200x24

VESPER_ART_DIR="$build/Factory/Faces/VesperAmp" VESPER_FACE_SHOTS="$out" \
  "$build/tests/vesper_tests" --gtest_filter='FaceWindow.*' >"$out/tests.log" 2>&1 \
  || { cat "$out/tests.log"; echo "FAIL: face window checks"; exit 1; }
grep -q "\[  SKIPPED \]" "$out/tests.log" && { cat "$out/tests.log"; echo "FAIL: window checks skipped under Xvfb"; exit 1; }
[ -s "$out/face-window.png" ] || { echo "FAIL: no screenshot"; exit 1; }
echo "face window checks passed; screenshot in $out/face-window.png"
