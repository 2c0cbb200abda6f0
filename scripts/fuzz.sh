#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus for N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=$(nproc)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVESPER_FUZZ=ON -DVESPER_APP=OFF -DVESPER_BENCH=OFF -DVESPER_TESTS=OFF
cmake --build build/fuzz -j"$jobs"
ran=0
for src in fuzz/*Fuzz.cpp; do
  [ -e "$src" ] || continue
  name=$(basename "$src" .cpp)
  target=$(echo "$name" | sed -E 's/([a-z0-9])([A-Z])/\1_\2/g' | tr 'A-Z' 'a-z')
  corpus="fuzz/corpus/$name"
  work="build/fuzz/corpus-$name"
  rm -rf "$work"; mkdir -p "$work"
  [ -d "$corpus" ] && cp -r "$corpus"/. "$work"/
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=0 "build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
    -timeout=20 -print_final_stats=1 -artifact_prefix="build/fuzz/$name-" "$work" 2>&1 | tail -n 40
  ran=$((ran + 1))
done
echo "fuzz targets run: $ran"
