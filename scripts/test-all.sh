#!/usr/bin/env bash
# Builds the project three ways and runs every test in each:
#   normal  - RelWithDebInfo
#   asan    - AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan    - ThreadSanitizer
# Usage: scripts/test-all.sh [normal|asan|tsan ...]   (default: all three)
#        QZ_JOBS=N for N jobs instead of one per core
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh

jobs=${QZ_JOBS:-$(nproc)}  # QZ_JOBS: build and test jobs on a shared machine
kinds=("$@")
((${#kinds[@]})) || kinds=(normal asan tsan)

# Fails the run on any sanitizer report, not just on a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

for kind in "${kinds[@]}"; do
  case "$kind" in
    normal) san="" ;;
    asan) san=address ;;
    tsan) san=thread ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
  esac
  dir="build/$kind"
  echo "=== $kind: configure and build ($dir)"
  start=$(date +%s)
  cmake -S . -B "$dir" -DQZ_SANITIZE="$san" -DQZ_BUILD_BENCH=$([ "$kind" = normal ] && echo ON || echo OFF) >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== $kind: test"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
  echo "=== $kind: done in $(( $(date +%s) - start )) s"
done

# Further checks, one script each (generated-code freshness, fuzzing...).
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "=== check: $check"
  bash "$check"
done
