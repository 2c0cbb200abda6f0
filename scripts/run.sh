#!/usr/bin/env bash
# Builds the stand-alone application and its Factory folder (generated once, again only when the
# generator changes) and starts the application with that Factory folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j"$(nproc)" --target VesperAmp factory_folder
export VESPER_FACTORY_DIR="${VESPER_FACTORY_DIR:-$PWD/build/release/Factory}"
exec build/release/VesperAmp "$@"
