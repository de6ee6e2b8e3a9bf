#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# when any is missing. Safe to run again.
#   scripts/install-deps.sh                 the packages of every build kind
#   scripts/install-deps.sh --lzo-source    also fetches Debian's lzo2 source
#                                           for the win32 kind (once) and
#                                           prints the folder it is in
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

pkgs=(cmake g++ make pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev liblzo2-dev libssl-dev clang
      libclang-rt-14-dev locales
      # win32: the mingw-w64 cross compilers with the posix thread model, wine
      # (its 32-bit half runs the 32-bit programs), dpkg-dev for apt-get source.
      g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix wine wine32:i386 dpkg-dev)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}" >&2
  # wine32 is an i386 package.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >&2
fi

# A comma-decimal locale, so the test that number printing ignores the host's
# locale really runs.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 >&2 ||
    echo "note: could not generate de_DE.UTF-8; the locale test will skip" >&2
fi

# LZO for the win32 kind: Debian's source package of the same suite, which
# apt fetches and checks against the signed source index and dpkg-source
# unpacks with Debian's patches, into build/deps/. The build compiles it.
if [ "${1:-}" = --lzo-source ]; then
  deps=$root/build/deps
  mkdir -p "$deps"
  found=$(find "$deps" -maxdepth 1 -type d -name 'lzo2-*' | sort | head -n1)
  if [ -z "$found" ]; then
    if ! apt-get source --print-uris lzo2 >/dev/null 2>&1; then
      # No source index yet: deb-src entries beside the system's deb ones.
      if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
          "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qz-deb-src.sources >/dev/null
      elif [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
          "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/qz-deb-src.list >/dev/null
      fi
      "${sudo_cmd[@]}" apt-get update -qq
    fi
    (cd "$deps" && apt-get source -qq lzo2 >&2)
    found=$(find "$deps" -maxdepth 1 -type d -name 'lzo2-*' | sort | head -n1)
  fi
  [ -n "$found" ] || { echo "install-deps: lzo2 source not found" >&2; exit 1; }
  echo "$found"
fi
