#!/usr/bin/env bash
# Builds every fuzz target of tests/fuzz/ (the CMake target fuzz_targets of a
# clang build with QZ_BUILD_FUZZ, ASan and UBSan, in build/fuzz) and runs each
# with libFuzzer for QZ_FUZZ_SECONDS (default 60) over its committed seeds
# (tests/fuzz/corpus/<name>/ for <name>_fuzz): the package codec (header
# check, body unpacking, receive framing), the process-log reader (with a
# writer continuing the file) and the flow-file reader (with the tail repair
# of an append). Needs clang and libclang-rt-14-dev
# (scripts/install-deps.sh); installs nothing itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
seconds=${QZ_FUZZ_SECONDS:-60}

cxx=$("$root/scripts/find-clang.sh" "${QZ_FUZZ_CXX:-}" fuzz)
cc=${cxx/clang++/clang}

echo "fuzz: building the fuzz targets in $out with $cxx"
cmake -S "$root" -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_C_COMPILER="$cc" \
  -DQZ_BUILD_FUZZ=ON -DQZ_SANITIZE=address >/dev/null
cmake --build "$out" --target fuzz_targets -j "${QZ_FUZZ_JOBS:-4}"

status=0
found=0
for target in "$out"/tests/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target" _fuzz)
  seeds="$root/tests/fuzz/corpus/$name"
  # Every target has committed seeds: a target that misses them would run
  # blind and still pass.
  [ -d "$seeds" ] || { echo "fuzz: no seeds for ${name}_fuzz in $seeds" >&2; status=1; continue; }
  # New inputs go to the build folder's corpus; the committed seeds stay as they are.
  mkdir -p "$out/corpus/$name" "$out/artifacts/$name"
  echo "fuzz: running ${name}_fuzz for ${seconds}s"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$out/artifacts/$name/" "$out/corpus/$name" "$seeds")
  "$target" "${args[@]}" || status=1
done
((found)) || { echo "fuzz: no fuzz target was built" >&2; exit 1; }
exit $status
