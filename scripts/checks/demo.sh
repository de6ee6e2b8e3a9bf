#!/usr/bin/env bash
# Runs the demo trading program against its embedded simulated front (the
# normal build made it): login, a limit order, a filled market order and a
# cancel must all come back through the callbacks. When the win32 kind was
# built, demo.exe does the same under wine, through QZTradeAPI.dll.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/kinds.sh"
demo="$root/build/normal/tools/demo/demo"
[ -x "$demo" ] || { echo "demo: $demo not built (run the normal build first)" >&2; exit 1; }
timeout 120 "$demo"

exe="$root/build/win32/bin/demo.exe"
if kind_built win32; then
  echo "demo: demo.exe under wine"
  timeout 300 "$root/cmake/wine-run.sh" "$exe"
else
  echo "demo: win32 not built, demo.exe not run"
fi
