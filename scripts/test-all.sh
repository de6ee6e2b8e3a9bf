#!/usr/bin/env bash
# Builds the project four ways and runs every test in each:
#   normal  - RelWithDebInfo
#   asan    - AddressSanitizer + UndefinedBehaviorSanitizer
#   tsan    - ThreadSanitizer
#   win32   - the 32-bit Windows DLL, cross-built with mingw-w64; its tests
#             and programs run under wine
# Usage: scripts/test-all.sh [normal|asan|tsan|win32 ...]   (default: all four)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/install-deps.sh

# QZ_JOBS caps the parallel jobs on a shared machine (default: every core).
jobs=${QZ_JOBS:-$(nproc)}
kinds=("$@")
((${#kinds[@]})) || kinds=(normal asan tsan win32)

# Fails the run on any sanitizer report, not just on a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

# The win32 kind's wine: a prefix of its own inside build/, and one wine
# server kept up for the whole run (programs start faster with it), stopped
# at the end.
export QZ_WINEPREFIX=${QZ_WINEPREFIX:-$root/build/win32-wine}
wine_started=
stop_wine() {
  if [ -n "$wine_started" ]; then
    WINEPREFIX=$QZ_WINEPREFIX wineserver -k 2>/dev/null || true
  fi
}
trap stop_wine EXIT
start_wine() {
  [ -n "$wine_started" ] && return 0
  # A server of this prefix that is still winding down is ended first (the
  # prefix is this build's own); then one that stays up, and the prefix is
  # made once (cmake/wine-run.sh).
  mkdir -p "$QZ_WINEPREFIX"
  WINEPREFIX=$QZ_WINEPREFIX wineserver -k 2>/dev/null || true
  WINEPREFIX=$QZ_WINEPREFIX wineserver -p
  wine_started=1
  "$root/cmake/wine-run.sh" cmd /c exit 0 >/dev/null 2>&1 || true
}

for kind in "${kinds[@]}"; do
  args=()
  case "$kind" in
    normal) args=(-DQZ_SANITIZE= -DQZ_BUILD_BENCH=ON) ;;
    asan) args=(-DQZ_SANITIZE=address -DQZ_BUILD_BENCH=OFF) ;;
    tsan) args=(-DQZ_SANITIZE=thread -DQZ_BUILD_BENCH=OFF) ;;
    win32)
      args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo
            -DQZ_LZO_SOURCE_DIR="$(scripts/install-deps.sh --lzo-source)")
      start_wine
      ;;
    *) echo "unknown build kind: $kind" >&2; exit 2 ;;
  esac
  dir="build/$kind"
  echo "=== $kind: configure and build ($dir)"
  start=$(date +%s)
  cmake -S . -B "$dir" "${args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "=== $kind: test"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600
  echo "=== $kind: done in $(( $(date +%s) - start )) s"
done

# Further checks, one script each (generated-code freshness, fuzzing...);
# those about the win32 kind run when it was built above.
export QZ_KINDS="${kinds[*]}"
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "=== check: $check"
  bash "$check"
done
