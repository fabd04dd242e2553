#!/usr/bin/env bash
# The lobby's CPU per /api/games with GAMES live games (default 500) of
# 5,000 keys each, the server of commit BEFORE (default 47fb3d8, whose lobby
# replayed a live game's recording from its first key, at most every 2 s a
# game while keys came in; built once into build/bench-before) beside this
# tree's, one after the other in one run. Each: GAMES games started, the
# server stopped, each recording made one of 5,000 keys, the server started
# again and every game taken up again and typed in about once a second;
# then SECONDS (default 20) without requests and SECONDS with one request
# every 2.1 s. Bounded and on loopback only.
#   bench/server/lobby.sh [GAMES] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
before_commit=${BEFORE:-47fb3d8}
before=$root/build/bench-before/$before_commit
games=${1:-500}
seconds=${2:-20}
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"

. ./build_before.sh
build_before "$before_commit" "$before" vimba-server vimba

scratch=$(mktemp -d)
server=
stop() { if [ -n "$server" ]; then kill -TERM "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; fi; server=; }
trap 'stop; rm -rf "$scratch"' EXIT

# A character made, then walking about: 5,000 keys in all.
{
  printf 'vimba-recording 1 vimba 1.0.0\nclock 10:00:00.00\n1 L e o Enter 2 1\n'
  moves=(6 2 4 8)
  for ((k = 7; k < 5000; k++)); do
    printf '%s' "${moves[k % 4]}"
    if ((k % 20 == 19)); then printf '\n'; else printf ' '; fi
  done
  printf '\n'
} > "$scratch/long.rec"

start() {  # NAME SERVER VIMBA PORT
  "$2" --listen "127.0.0.1:$4" --data "$scratch/$1" --vimba "$3" --web "$build/server/web" \
    --max-games "$((games + 10))" 2>> "$scratch/$1.log" &
  server=$!
  for _ in $(seq 300); do [ "$(grep -c "listening on" "$scratch/$1.log")" -ge "$5" ] && return; sleep 0.1; done
  cat "$scratch/$1.log"
  exit 1
}
run() {  # NAME SERVER VIMBA PORT
  start "$@" 1
  node lobby.mjs open "http://127.0.0.1:$4/" "$games" > "$scratch/$1.games"
  stop
  # Written into the files the games made, so that they keep their owner.
  for file in "$scratch/$1"/recordings/*.rec; do cp "$scratch/long.rec" "$file"; done
  start "$@" 2
  node lobby.mjs measure "http://127.0.0.1:$4/" "$server" "$seconds" < "$scratch/$1.games" > "$scratch/$1.json"
  stop
}
run before "$before/build/server/vimba-server" "$before/build/game/vimba" 18631
run after "$build/server/vimba-server" "$build/game/vimba" 18632

node -e '
const runs = process.argv.slice(1).map((f) => JSON.parse(require("fs").readFileSync(f, "utf8")));
console.log(`${runs[0].games} live games of 5,000 keys each, every player typing; /api/games every 2.1 s`);
console.log("          live  requests  CPU per request (ms)  answer median (ms)  answer max (ms)");
["before", "after"].forEach((name, i) => {
  const r = runs[i];
  console.log(name.padEnd(8), String(r.live).padStart(5), String(r.requests).padStart(9),
              String(r.cpuPerRequestMs).padStart(21), String(r.answerMedianMs).padStart(19),
              String(r.answerMaxMs).padStart(16));
});
' "$scratch/before.json" "$scratch/after.json"
