#!/usr/bin/env bash
# The installed tree is what a trading firm's developer builds against:
# for each build made here (normal, and win32 when it was built), install it
# with cmake --install into build/install-<kind>, build tests/install's small
# program against that tree twice (find_package, and pkg-config with a plain
# compiler call), and run both against the simulated front of that build.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
source "$root/scripts/kinds.sh"
front_pid=

stop_front() {
  if [ -n "$front_pid" ]; then
    kill "$front_pid" 2>/dev/null || true
    wait "$front_pid" 2>/dev/null || true
    front_pid=
  fi
}
trap stop_front EXIT

# start_front COMMAND...: starts the simulated front, sets $port.
start_front() {
  local portfile=$1
  shift
  : >"$portfile"
  "$@" >"$portfile" &
  front_pid=$!
  for _ in $(seq 1 300); do
    port=$(head -n1 "$portfile" | tr -d '\r\n ')
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "install: the simulated front did not start" >&2
  return 1
}

check_kind() {
  local kind=$1 build=$root/build/$1
  local prefix=$root/build/install-$kind work=$root/build/consumer-$kind
  rm -rf "$prefix" "$work"
  mkdir -p "$work/flow-cmake" "$work/flow-pc"
  echo "install: $kind: cmake --install into $prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  local run=() cmake_args=() cxx=c++ exe=consumer simfront=$build/tools/simfront/simfront
  if [ "$kind" = win32 ]; then
    local wine=$root/cmake/wine-run.sh
    run=("$wine")
    # The toolchain's search stays inside the cross environment; the
    # installed tree is added to it.
    cmake_args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-w64-mingw32.cmake"
                -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_EXE_LINKER_FLAGS=-static)
    cxx=i686-w64-mingw32-g++-posix
    exe=consumer.exe
    simfront=$build/bin/simfront.exe
    # Windows finds a program's DLLs on its PATH.
    export WINEPATH="$prefix/bin"
  else
    export LD_LIBRARY_PATH="$prefix/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
  fi

  echo "install: $kind: find_package(QZTradeAPI)"
  cmake -S tests/install -B "$work/cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    "${cmake_args[@]}" >/dev/null
  cmake --build "$work/cmake" >/dev/null

  echo "install: $kind: pkg-config QZTradeAPI"
  local flags static=()
  read -ra flags <<<"$(PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH='' pkg-config --cflags --libs QZTradeAPI)"
  [ "$kind" = win32 ] && static=(-static)
  "$cxx" -std=c++17 -Wall -Wextra -Werror tests/install/consumer.cpp "${flags[@]}" "${static[@]}" -o "$work/pc-$exe"

  start_front "$work/port" "${run[@]}" "$simfront"
  "${run[@]}" "$work/cmake/$exe" "$port" "$work/flow-cmake/"
  "${run[@]}" "$work/pc-$exe" "$port" "$work/flow-pc/"
  stop_front
  echo "install: $kind: ok"
}

check_kind normal
if kind_built win32; then
  check_kind win32
else
  echo "install: win32 not built, its installed tree not checked"
fi
