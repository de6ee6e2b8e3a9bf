#!/usr/bin/env bash
# Checks the library's lock annotations (runtime/platform/thread_annotations.h) with
# clang's thread-safety analysis: every library source is compiled with
# -fsyntax-only -Wthread-safety (no other warning), and any report fails the
# check. Needs clang (scripts/install-deps.sh); builds nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
cxx=$("$root/scripts/find-clang.sh" "${QZ_TSA_CXX:-}" thread-safety)

# runtime/platform/ and the reader/writer lock implement the locks the
# annotations describe: their own bodies take and give back the OS
# primitives (and return early when one fails), which the analysis cannot
# follow, so they are left out; everything built on them is analysed.
mapfile -t sources < <(find runtime comm securelogin session workers api \( -name '*.cpp' -o -name '*.cc' \) \
  -not -path 'runtime/platform/*' -not -path 'runtime/rw_lock.cpp' | sort)
echo "thread-safety: analysing ${#sources[@]} sources with $cxx"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\0' "${sources[@]}" | xargs -0 -n 8 -P "${QZ_TSA_JOBS:-4}" \
    "$cxx" -std=c++17 -fsyntax-only -Wno-everything -Wthread-safety -Werror -I"$root" -I"$root/include" \
    >"$log" 2>&1; then
  grep -E "error:" "$log" >&2 || cat "$log" >&2
  echo "thread-safety: the analysis found unguarded accesses (above)" >&2
  exit 1
fi
echo "thread-safety: ok"
