#!/usr/bin/env bash
# The GL sky's window checks under Xvfb with Mesa's software rasteriser; the first frames they
# render are left in the output folder for a person to look at.
set -euo pipefail
out=$2
build=$(cd "$(dirname "$1")" && pwd)
rm -rf "$out"; mkdir -p "$out"

. "$(dirname "$0")/../support/private_display.sh"
private_display "$out" 1920x1200x24

LIBGL_ALWAYS_SOFTWARE=1 VESPER_FACE_SHOTS="$out" \
  "$build/tests/vesper_tests" --gtest_filter='SkyWindow.*' >"$out/tests.log" 2>&1 \
  || { cat "$out/tests.log"; echo "FAIL: sky window checks"; exit 1; }
grep -q "\[  SKIPPED \]" "$out/tests.log" && { cat "$out/tests.log"; echo "FAIL: sky window checks skipped under Xvfb"; exit 1; }
[ -s "$out/gl-sky-warp.png" ] || { echo "FAIL: no first frame"; exit 1; }

# GL 2.1 gives "#version 110": the sky's shaders then run as written, without the GLSL 3 words.
mkdir -p "$out/gl21"
MESA_GL_VERSION_OVERRIDE=2.1 LIBGL_ALWAYS_SOFTWARE=1 VESPER_FACE_SHOTS="$out/gl21" \
  "$build/tests/vesper_tests" --gtest_filter='SkyWindow.TheGlSky*' >"$out/gl21/tests.log" 2>&1 \
  || { cat "$out/gl21/tests.log"; echo "FAIL: sky window checks on GL 2.1"; exit 1; }
grep -q "\[  SKIPPED \]" "$out/gl21/tests.log" && { cat "$out/gl21/tests.log"; echo "FAIL: skipped on GL 2.1"; exit 1; }
echo "sky window checks passed; first frames in $out"
