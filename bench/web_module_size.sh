#!/usr/bin/env bash
# The size of the game's WebAssembly module and its JavaScript, plain and
# gzipped (-9, as a server would send them): builds them with
# scripts/build-web unless a folder of static files is given, prints the
# four figures and fails when one passes its budget.
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-$(scripts/build-web | tail -n 1)}
# Budgets in bytes: the module as built on 2027-01-01 was 388,119 bytes
# (124,127 gzipped) and its JavaScript 44,226 (10,951); a fifth more fails.
declare -A budget=([wasm]=466000 [wasm.gz]=148000 [js]=53000 [js.gz]=13200)
over=0
for kind in wasm js; do
  file="$site/vimba-web.$kind"
  plain=$(wc -c <"$file")
  packed=$(gzip -9 -n -c "$file" | wc -c)
  printf '%-16s %9d bytes  gzip %9d bytes\n' "vimba-web.$kind" "$plain" "$packed"
  [ "$plain" -le "${budget[$kind]}" ] || { echo "vimba-web.$kind is over its budget of ${budget[$kind]}" >&2; over=1; }
  [ "$packed" -le "${budget[$kind.gz]}" ] || { echo "vimba-web.$kind gzipped is over its budget of ${budget[$kind.gz]}" >&2; over=1; }
done
exit $over
