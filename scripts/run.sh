#!/usr/bin/env bash
# Installs, builds and starts the program from its program folder (build/program).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD=${KELVORA_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVORA_BUILD_TESTS=OFF
cmake --build "$BUILD" -j"$(nproc)" --target kelvora

exec "$BUILD/program/kelvora" "$@"
