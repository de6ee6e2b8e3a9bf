#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine: CMake's emulator for
# test discovery and ctest. The wine prefix is QZ_WINEPREFIX
# (scripts/test-all.sh sets build/win32-wine; by hand the default is
# ~/.wine-qz); it is made on first use, once, under a lock.
set -euo pipefail
prefix=${QZ_WINEPREFIX:-${WINEPREFIX:-$HOME/.wine-qz}}
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No desktop: the programs are console programs, and wine must not try to
# reach a display or install browser or .NET components.
export DISPLAY=
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
  ) 9>"$prefix.lock"
fi
exec wine "$@"
