#!/usr/bin/env bash
# The shared library exports the public interface and nothing else: the
# factory statics must be there, and no symbol outside the interface
# namespace may leave the library. Checks libQZTradeAPI.so of the normal
# build and, when the win32 kind was built, QZTradeAPI.dll (with the mingw
# objdump).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/kinds.sh"

check() {
  local what=$1 symbols=$2
  for wanted in 'QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi(char const\*)' \
                'QuazmereAPI::CVarneObluTraderApi::GetApiVersion()'; do
    grep -q "$wanted" <<<"$symbols" || { echo "exports: $what: missing $wanted" >&2; exit 1; }
  done
  local stray
  stray=$(grep -v '^QuazmereAPI::\|^typeinfo for QuazmereAPI::\|^typeinfo name for QuazmereAPI::\|^vtable for QuazmereAPI::' <<<"$symbols" || true)
  if [ -n "$stray" ]; then
    echo "exports: $what: internal symbols leave the library:" >&2
    echo "$stray" >&2
    exit 1
  fi
  echo "exports: $what: ok ($(wc -l <<<"$symbols") symbols)"
}

lib="$root/build/normal/api/libQZTradeAPI.so"
[ -f "$lib" ] || { echo "exports: $lib not built" >&2; exit 1; }
check libQZTradeAPI.so "$(nm -D --defined-only "$lib" | c++filt | sed 's/^[0-9a-f]* [A-Za-z] //')"

dll="$root/build/win32/bin/QZTradeAPI.dll"
if kind_built win32; then
  # The names of the export table, demangled.
  names=$(i686-w64-mingw32-objdump -p "$dll" |
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | c++filt)
  check QZTradeAPI.dll "$names"
else
  echo "exports: win32 not built, QZTradeAPI.dll not checked"
fi
