#!/usr/bin/env bash
# The terminal client's key-to-frame latency beside the page's, against one
# vimba-server on loopback (bounded: KEYS keys each, default 200).
#   bench/server/latency.sh [KEYS]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
scratch=$(mktemp -d)
"$build/server/vimba-server" --listen 127.0.0.1:18613 --data "$scratch/data" 2> "$scratch/log" &
server=$!
trap 'kill -TERM "$server"; wait "$server" || true; rm -rf "$scratch"' EXIT
for _ in $(seq 100); do grep -q "listening on" "$scratch/log" && break; sleep 0.1; done
node latency.mjs "$build" http://127.0.0.1:18613/ "${1:-200}"
