#!/usr/bin/env bash
# Fuzzes the readers of outside bytes with libFuzzer, ASan and UBSan, each for
# about a minute: the package codec (header check, body unpacking, receive
# framing), the process-log reader (with a writer continuing the file) and
# the flow-file reader (with the tail repair of an append). Builds with clang
# in its own folder (build/fuzz) from the few sources each target needs, so
# the g++ builds are not touched. Needs clang and libclang-rt-14-dev
# (scripts/install-deps.sh); installs nothing itself.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out="$root/build/fuzz"
seconds=${QZ_FUZZ_SECONDS:-60}

cxx=${QZ_FUZZ_CXX:-}
if [ -z "$cxx" ]; then
  for c in clang++ clang++-14; do
    if command -v "$c" >/dev/null; then cxx=$c; break; fi
  done
fi
[ -n "$cxx" ] || { echo "fuzz: clang++ not found (see scripts/install-deps.sh)" >&2; exit 1; }

platform=(runtime/locks.cpp runtime/platform/sync.cpp runtime/platform/clock.cpp runtime/platform/random.cpp)
files=(runtime/platform/files.cpp runtime/text_utils.cpp runtime/time_utils.cpp runtime/qlg_file.cpp)

# fuzz NAME SOURCES...: builds build/fuzz/NAME from tests/fuzz/NAME.cpp and
# the sources, then runs it on its committed seeds (tests/fuzz/corpus/NAME).
fuzz() {
  local name=$1
  shift
  local corpus="$out/corpus/$name"
  mkdir -p "$corpus" "$out/artifacts"
  echo "fuzz: building $out/$name with $cxx"
  (cd "$root" && "$cxx" -std=c++17 -O1 -g -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    -I"$root" -I"$root/include" "tests/fuzz/$name.cpp" "$@" -llzo2 -lpthread -o "$out/$name")
  # New inputs go to the build folder's corpus; the committed seeds stay as they are.
  echo "fuzz: running $name for ${seconds}s"
  "$out/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/artifacts/$name-" "$corpus" "$root/tests/fuzz/corpus/$name"
}

fuzz codec_fuzz comm/package.cpp comm/package_framer.cpp comm/package_keys.cpp \
  comm/des.cpp comm/crc16.cpp comm/body_compress.cpp "${platform[@]}"
fuzz qlg_fuzz "${files[@]}" "${platform[@]}"
fuzz flow_file_fuzz runtime/index_file_queue.cpp runtime/api_log.cpp runtime/file_utils.cpp \
  "${files[@]}" "${platform[@]}"
