#!/usr/bin/env bash
# The shared library exports the public interface and nothing else: the
# factory statics must be there, and no symbol outside the interface
# namespace may leave the library. Uses the normal build.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
lib="$root/build/normal/api/libQZTradeAPI.so"
[ -f "$lib" ] || { echo "exports: $lib not built" >&2; exit 1; }
symbols=$(nm -D --defined-only "$lib" | c++filt)
for wanted in 'QuazmereAPI::CVarneObluTraderApi::CreateObluTraderApi(char const\*)' \
              'QuazmereAPI::CVarneObluTraderApi::GetApiVersion()'; do
  grep -q "$wanted" <<<"$symbols" || { echo "exports: missing $wanted" >&2; exit 1; }
done
stray=$(grep -v ' QuazmereAPI::\| typeinfo for QuazmereAPI::\| typeinfo name for QuazmereAPI::\| vtable for QuazmereAPI::' <<<"$symbols" || true)
if [ -n "$stray" ]; then
  echo "exports: internal symbols leave the library:" >&2
  echo "$stray" >&2
  exit 1
fi
echo "exports: ok"
