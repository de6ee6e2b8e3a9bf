#!/usr/bin/env bash
# Fuzzes the package codec (header check, body unpacking, receive framing)
# for about a minute with libFuzzer, ASan and UBSan. Builds with clang in its
# own folder (build/fuzz) from the few sources the target needs, so the g++
# builds are not touched. Needs clang and libclang-rt-14-dev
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

mkdir -p "$out/corpus" "$out/artifacts"
sources=(
  tests/fuzz/codec_fuzz.cpp
  comm/package.cpp comm/package_framer.cpp comm/package_keys.cpp
  comm/des.cpp comm/crc16.cpp comm/body_compress.cpp
  runtime/locks.cpp runtime/platform/posix/sync.cpp runtime/platform/posix/clock.cpp runtime/platform/posix/random.cpp
)
echo "fuzz: building $out/codec_fuzz with $cxx"
(cd "$root" && "$cxx" -std=c++17 -O1 -g -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
  -I"$root" -I"$root/include" "${sources[@]}" -llzo2 -lpthread -o "$out/codec_fuzz")

# New inputs go to the build folder's corpus; the committed seeds stay as they are.
echo "fuzz: running for ${seconds}s"
"$out/codec_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" "$out/corpus" "$root/tests/fuzz/corpus/codec"
