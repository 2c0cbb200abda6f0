#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus for N seconds, with
# leak detection on: an input that leaks fails its target like a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=$(nproc)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVESPER_FUZZ=ON -DVESPER_APP=OFF -DVESPER_BENCH=OFF -DVESPER_TESTS=OFF
cmake --build build/fuzz -j"$jobs"

# The longest input a target is given. libFuzzer's own default is the longest seed, and a target
# that reads whole files slows to tens of inputs a second on multi-megabyte seeds; the parse-only
# targets need no more than a few thousand levels of nesting to show a fault.
max_len_of() {
  case "$1" in
    cabinet_ir_parse_fuzz | cabinet_ir_fuzz | cabinet_archive_fuzz | demo_loop_fuzz) echo 262144 ;;
    preset_parse_fuzz | state_blob_fuzz | preset_file_fuzz | processor_state_fuzz | settings_files_fuzz) echo 65536 ;;
    *) echo "" ;;
  esac
}

ran=0
for src in fuzz/*Fuzz.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  target=$(echo "$name" | sed -E 's/([a-z0-9])([A-Z])/\1_\2/g' | tr 'A-Z' 'a-z')
  corpus="fuzz/corpus/$name"
  work="build/fuzz/corpus-$name"
  rm -rf "$work"; mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  limit=$(max_len_of "$target")
  echo "== $target for ${seconds}s${limit:+ (inputs up to $limit bytes)}"
  ASAN_OPTIONS=detect_leaks=1 "build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 ${limit:+-max_len=$limit} \
    -timeout=20 -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "$work" 2>&1 | tail -n 40
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
