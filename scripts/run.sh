#!/usr/bin/env bash
# Installs what is needed, builds an optimised editor and starts it, passing on its arguments
# (an optional document path).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${TAV_RUN_BUILD_DIR:-build-release}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAV_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target tav-editor
exec "$build/src/app/tav-editor" "$@"
