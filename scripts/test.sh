#!/usr/bin/env bash
# Builds and runs every test: the README's run command on a first start, the same program started
# on damaged files, the release build, the AddressSanitizer/UBSan build, the ThreadSanitizer build
# of the concurrency tests, and each fuzz target for 30 s.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

# First run: the README's run command itself, in a fresh home, as a new user meets it. On a
# clean checkout this is the build tree's first build.
bash tests/stages/first_run.sh
# The program it built, started on damaged settings, captures, responses and art.
bash tests/stages/damaged_files.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$jobs"
(cd build/release && ctest --output-on-failure -j"$jobs")
# The whole test binary once more in one process, in a shuffled order, so that a test which leaves
# process-wide state behind shows. The seed changes daily; rerun a failure with the one printed.
seed=$(( 10#$(date +%Y%m%d) % 99999 + 1 ))
echo "release: every test in one process, shuffled: vesper_tests --gtest_shuffle --gtest_random_seed=$seed"
(cd build/release/tests && ./vesper_tests --gtest_shuffle --gtest_random_seed="$seed")

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVESPER_SANITIZE=ON -DVESPER_APP=OFF -DVESPER_BENCH=OFF
cmake --build build/asan -j"$jobs"
# Left to the release run: tests through JUCE's lazily loaded libcurl (its allocations outlive the
# unloaded library, so the leak checker cannot name them) and through juce::URL assignment, which in
# JUCE 7.0.5 copies an empty block from a null pointer (the face review draws the about panel too).
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" -E '^script\.|^review\.|^WebRequest\.|^AboutPanel\.|^VersionBadge\.|TheVersionLegendOpensTheAboutPanel' -LE 'no-sanitizer')

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
  -DVESPER_TSAN=ON -DVESPER_APP=OFF -DVESPER_BENCH=OFF
cmake --build build/tsan -j"$jobs" --target vesper_tests
(cd build/tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --output-on-failure -j"$jobs" -R 'Concurrency')

bash scripts/fuzz.sh 30
