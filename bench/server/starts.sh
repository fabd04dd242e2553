#!/usr/bin/env bash
# Game starts beside live games, before and after, side by side in
# alternating rounds: the server of commit BEFORE (default 55e5d95, which
# forks the server for each game and syncs its start on the event loop;
# built once into build/bench-before) and this tree's. Each round starts a
# fresh server, brings LIVE players (default 1000) to typing, then starts
# STARTS games (default 100) one after another (bench/server/game_starts.cpp);
# the medians over ROUNDS (default 3) follow the rounds' own lines. Bounded
# in count and time, on loopback; every server and folder it made is
# removed on every way out.
#   bench/server/starts.sh [LIVE] [STARTS] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
before_commit=${BEFORE:-55e5d95}
before=$root/build/bench-before/$before_commit
live=${1:-1000}
starts=${2:-100}
rounds=${3:-3}
games=$((live + starts))
ulimit -n "$(ulimit -Hn)"
. ./build_before.sh
build_before "$before_commit" "$before" vimba-server

scratch=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

# One round of one server: its JSON line, labelled. Both serve this build's
# vimba and page.
round() {
  local name=$1 program=$2 n=$3 port=18614
  "$program" --listen 127.0.0.1:$port --vimba "$build/game/vimba" --web "$build/server/web" --data "$scratch/$name-$n" \
    --max-games "$games" --max-games-per-address "$games" --max-connections-per-address $((games + 10)) \
    --requests-per-second 100000 2> "$scratch/$name.log" &
  server=$!
  for _ in $(seq 100); do grep -q "listening on" "$scratch/$name.log" && break; sleep 0.1; done
  grep -q "listening on" "$scratch/$name.log" || { cat "$scratch/$name.log" >&2; exit 1; }
  local figures
  figures=$("$build/bench/game_starts" $port "$server" "$live" "$starts")
  kill -TERM "$server"; wait "$server" || true; server=
  echo "{\"server\":\"$name\",\"round\":$n,${figures#\{}" | tee -a "$scratch/rounds"
}

for n in $(seq "$rounds"); do
  round before "$before/build/server/vimba-server" "$n"
  round after "$build/server/vimba-server" "$n"
done
python3 - "$scratch/rounds" <<'PY'
import json, statistics, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
def median(name, *path):
    values = []
    for r in rows:
        if r["server"] != name: continue
        v = r
        for p in path: v = v[p]
        values.append(v)
    return statistics.median(values)
figures = [("start p50 ms", ("startP50",)), ("start p90 ms", ("startP90",)), ("starts per second", ("startsPerSecond",)),
           ("server CPU ms per start", ("cpuMsPerStart",)), ("live p50 ms, quiet", ("quiet", "p50")),
           ("live p99 ms, quiet", ("quiet", "p99")), ("live p50 ms, while starting", ("whileStarting", "p50")),
           ("live p99 ms, while starting", ("whileStarting", "p99")),
           ("worst second's p99 ms, while starting", ("whileStarting", "worstSecondP99"))]
print(f"medians of {len(rows) // 2} rounds, {rows[0]['live']} live, {rows[0]['starts']} starts")
print(f"{'':40} {'before':>10} {'after':>10}")
for label, path in figures:
    print(f"{label:40} {median('before', *path):10.2f} {median('after', *path):10.2f}")
PY
