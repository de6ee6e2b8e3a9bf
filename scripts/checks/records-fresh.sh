#!/usr/bin/env bash
# Fails when the committed record headers or descriptor table differ from what
# tools/recgen/recgen.py makes of tools/recgen/records.def.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$root/tools/recgen/recgen.py" --def "$root/tools/recgen/records.def" --out "$tmp"
status=0
while IFS= read -r -d '' file; do
  rel=${file#"$tmp"/}
  if ! diff -u "$root/$rel" "$file" >"$tmp.diff" 2>&1; then
    echo "records-fresh: $rel is stale; run tools/recgen/recgen.py and commit the result" >&2
    cat "$tmp.diff" >&2 || true
    status=1
  fi
done < <(find "$tmp" -type f -print0)
rm -f "$tmp.diff"
# A generated header nobody writes any more would linger in include/.
for file in "$root"/include/QZTradeApiStruct*.h; do
  rel=${file#"$root"/}
  if [ ! -e "$tmp/$rel" ]; then
    echo "records-fresh: $rel is no longer generated; remove it" >&2
    status=1
  fi
done
exit $status
