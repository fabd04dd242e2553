#!/usr/bin/env bash
# The server's memory per game and per spectator, and its fan-out per
# spectator-frame, for one or more builds side by side: each round runs every
# build once, in turn, on a fresh data folder; the medians over the rounds
# are printed last. Bounded: GAMES games (default 200), 2 spectators each,
# 200 keys into one game with 0, 10 and 100 spectators; loopback only.
#   bench/server/memory.sh [GAMES] [ROUNDS] [BUILD...]   (default: build/release)
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
games=${1:-200}
rounds=${2:-3}
shift 2 || shift $#
builds=("$@")
[ ${#builds[@]} -eq 0 ] && builds=("${VIMBA_BUILD:-$root/build/release}")
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"
scratch=$(mktemp -d)
server=
cleanup() {
  [ -n "$server" ] && { kill -TERM "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }
  rm -rf "$scratch"
}
trap cleanup EXIT

for round in $(seq "$rounds"); do
  for build in "${builds[@]}"; do
    data="$scratch/data-$round-$(basename "$(dirname "$build")")-$(basename "$build")"
    # A port the kernel picks, so that runs beside others never collide.
    "$build/server/vimba-server" --listen 127.0.0.1:0 --data "$data" --game-clock 10:00:00 \
      --max-games $((games + 10)) --max-games-per-address $((games + 10)) --max-connections-per-address $((games * 4 + 300)) \
      --requests-per-second 100000 2> "$scratch/log" &
    server=$!
    for _ in $(seq 100); do grep -qs "listening on" "$scratch/log" && break; sleep 0.1; done
    url=$(grep -os "http://127.0.0.1:[0-9]*/" "$scratch/log" | head -1)
    [ -n "$url" ] || { cat "$scratch/log" >&2; exit 1; }
    line=$(node memory.mjs "$url" "$server" "$games" 2 200)
    echo "{\"build\":\"$build\",\"round\":$round,${line#\{}" | tee -a "$scratch/results"
    kill -TERM "$server"; wait "$server" || true
    server=
  done
done
node -e '
const rows = require("fs").readFileSync(process.argv[1], "utf8").trim().split("\n").map(JSON.parse);
const median = (a) => { const s = a.slice().sort((x, y) => x - y); return s[Math.floor((s.length - 1) / 2)]; };
for (const build of [...new Set(rows.map((r) => r.build))]) {
  const mine = rows.filter((r) => r.build === build);
  const out = { build, rounds: mine.length };
  for (const k of ["serverPssPerGameKiB", "serverRssPerGameKiB", "serverPssPerSpectatorKiB", "fanOutMicroseconds10", "fanOutMicroseconds100"])
    out[k] = median(mine.map((r) => r[k]));
  console.log("median " + JSON.stringify(out));
}' "$scratch/results"
