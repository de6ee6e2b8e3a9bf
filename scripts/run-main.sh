#!/usr/bin/env bash
# The library's main job: builds the demo trading program and runs it against
# the simulated front it embeds (log in, orders, a fill and a cancel).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/normal >/dev/null
cmake --build build/normal -j "$(nproc)" --target demo
build/normal/tools/demo/demo
