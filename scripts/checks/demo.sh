#!/usr/bin/env bash
# Runs the demo trading program against its embedded simulated front (the
# normal build made it): login, a limit order, a filled market order and a
# cancel must all come back through the callbacks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
demo="$root/build/normal/tools/demo/demo"
[ -x "$demo" ] || { echo "demo: $demo not built (run the normal build first)" >&2; exit 1; }
timeout 120 "$demo"
