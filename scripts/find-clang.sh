#!/usr/bin/env bash
# Prints the clang++ the checks use: $1 when given, else the first of
# clang++ and clang++-14 on the path. Fails (naming who asked, $2) when
# there is none; scripts/install-deps.sh installs it.
set -euo pipefail
if [ -n "${1:-}" ]; then echo "$1"; exit 0; fi
for c in clang++ clang++-14; do
  if command -v "$c" >/dev/null; then echo "$c"; exit 0; fi
done
echo "${2:-check}: clang++ not found (see scripts/install-deps.sh)" >&2
exit 1
