#!/usr/bin/env bash
# The library's main job. Until the demo program lands, this builds everything
# and runs the quick subset of the tests (the normal build only).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/normal >/dev/null
cmake --build build/normal -j "$(nproc)"
ctest --test-dir build/normal -j "$(nproc)" --output-on-failure -LE slow
