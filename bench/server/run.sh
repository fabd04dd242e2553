#!/usr/bin/env bash
# The load benchmark, side by side: our vimba-server and the peer relay (ws
# and node-pty) serve the same vimba on loopback, one after the other, to
# the same load. Bounded: PLAYERS games (default 500), 2 spectators each,
# SECONDS of typing (default 20).
#   bench/server/run.sh [PLAYERS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
players=${1:-500}
seconds=${2:-20}
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

wait_for() { for _ in $(seq 100); do grep -q "listening on" "$1" && return; sleep 0.1; done; cat "$1"; exit 1; }

echo "ours: vimba-server" >&2
"$build/server/vimba-server" --listen 127.0.0.1:18611 --data "$scratch/ours" --max-games "$players" \
  --max-connections-per-address $((players * 4)) 2> "$scratch/ours.log" &
ours=$!
wait_for "$scratch/ours.log"
node load.mjs http://127.0.0.1:18611/ "$ours" "$players" 2 "$seconds" | tee "$scratch/ours.json"
kill -TERM "$ours"; wait "$ours" || true

echo "peer: ws + node-pty relay" >&2
mkdir -p "$scratch/peer"
node relay.mjs 18612 "$build/game/vimba" "$scratch/peer" 2> "$scratch/peer.log" &
peer=$!
wait_for "$scratch/peer.log"
node load.mjs http://127.0.0.1:18612/ "$peer" "$players" 2 "$seconds" | tee "$scratch/peer.json"
kill -TERM "$peer"; wait "$peer" || true
