#!/usr/bin/env bash
# Builds and starts the stand-alone application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$(nproc)" --target VesperAmp
exec build/release/VesperAmp "$@"
