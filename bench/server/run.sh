#!/usr/bin/env bash
# The load benchmark, side by side: our vimba-server, the relay most would
# write instead (relay.mjs: ws and node-pty) and the floor (floor_relay.c:
# the relay's job in C and nothing more) serve the same vimba on loopback to
# the same load from the C driver (load_driver.c), in alternating rounds
# (the order turns each round), and a table of the rounds' medians. Each
# run: PLAYERS games and 2 spectators each opened at RATE connections a
# second, then SECONDS of typing; all games start at the same clock and
# send their tones and progress on descriptor 3. Bounded in count and time.
#   bench/server/run.sh [ROUNDS] [SECONDS] [PLAYERS...]     (3, 20, 500 2000)
#   RATE=500 (connections a second), STARTS=0 (games started one after
#   another from the typing's fifth second), VIMBA_BUILD=build/release
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
rounds=${1:-3}
seconds=${2:-20}
shift 2 2>/dev/null || shift $#
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(500 2000)
rate=${RATE:-500}
starts=${STARTS:-0}
spectators=2
clock=10:20:30
for program in server/vimba-server game/vimba bench/server/load_driver bench/server/floor_relay; do
  [ -x "$build/$program" ] || {
    echo "missing $build/$program: scripts/build --tests release vimba vimba-server load_driver floor_relay" >&2
    exit 1
  }
done
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"
scratch=$(mktemp -d)
server=
stop() {
  [ -n "$server" ] || return 0
  kill -TERM "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
}
trap 'stop; rm -rf "$scratch"' EXIT

start() { # PEER PORT PLAYERS: the peer's process id in $server
  local data=$scratch/$1-$2 games=$(($3 + starts + 1))
  mkdir -p "$data"
  case $1 in
    ours) "$build/server/vimba-server" --listen "127.0.0.1:$2" --data "$data/store" --game-clock "$clock" \
            --max-games "$games" --max-games-per-address "$games" \
            --max-connections-per-address $((games * (spectators + 1) + 8)) --requests-per-second 1000000 \
            2> "$data.log" & ;;
    node) node relay.mjs "$2" "$build/game/vimba" "$data" "$clock" 2> "$data.log" & ;;
    floor) "$build/bench/server/floor_relay" "$2" "$build/game/vimba" "$data" "$clock" 2> "$data.log" & ;;
  esac
  server=$!
  for _ in $(seq 200); do grep -q "listening on" "$data.log" && return; sleep 0.05; done
  cat "$data.log" >&2
  exit 1
}

results=$scratch/results.jsonl
peers=(ours node floor)
port=18611
for round in $(seq "$rounds"); do
  for players in "${sizes[@]}"; do
    for turn in 0 1 2; do
      peer=${peers[$(((round + turn - 1) % 3))]}
      port=$((port + 1))
      start "$peer" "$port" "$players"
      figures=$("$build/bench/server/load_driver" "$port" "$server" "$players" "$spectators" "$seconds" "$rate" "$starts")
      stop
      rm -rf "$scratch/$peer-$port"
      echo "{\"peer\":\"$peer\",\"round\":$round,${figures#\{}" | tee -a "$results" >&2
    done
  done
done

python3 - "$results" <<'PY'
import json, statistics, sys
runs = [json.loads(line) for line in open(sys.argv[1])]
# name, the figures of a cell, digits, the figure of the ratios (p99 for latency)
rows = [
    ("keys", ("keys",), 0, None),
    ("player p50 / p99 / max, ms", ("playerP50", "playerP99", "playerMax"), 2, "playerP99"),
    ("spectator p50 / p99 / max, ms", ("spectatorP50", "spectatorP99", "spectatorMax"), 2, "spectatorP99"),
    ("server CPU per key, µs", ("serverCpuPerKeyUs",), 1, "serverCpuPerKeyUs"),
    ("games' CPU per key, µs", ("gamesCpuPerKeyUs",), 1, "gamesCpuPerKeyUs"),
    ("server PSS per game, KiB", ("serverPssPerGameKiB",), 1, "serverPssPerGameKiB"),
    ("a game's own PSS, KiB", ("gamePssPerGameKiB",), 0, "gamePssPerGameKiB"),
    ("server PSS per spectator, KiB", ("serverPssPerSpectatorKiB",), 1, "serverPssPerSpectatorKiB"),
    ("play to joined p50 / p99, ms", ("setUpP50", "setUpP99"), 1, "setUpP50"),
    ("all players joined after, s", ("playersReadySeconds",), 1, "playersReadySeconds"),
    ("watch to joined p50 / p99, ms", ("watchP50", "watchP99"), 2, "watchP50"),
    ("a start while all type, p50 / max, ms", ("startP50", "startMax"), 1, "startP50"),
    ("driver's CPU, share of a core", ("driverCpuShare",), 3, None),
    ("failures", ("failures",), 0, None),
]
def median(peer, size, key):
    values = [r[key] for r in runs if r["peer"] == peer and r["players"] == size and key in r]
    return statistics.median(values) if values else None
def show(value, digits):
    return "–" if value is None or value < 0 else f"{value:,.{digits}f}"
peers = ["ours", "node", "floor"]
for size in sorted({r["players"] for r in runs}):
    count = len([r for r in runs if r["peer"] == "ours" and r["players"] == size])
    print(f"\n{size} players × 2 spectators, medians of {count} rounds\n")
    print("| | vimba-server | ws + node-pty | C floor | ours / node | ours / floor |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, keys, digits, ratio in rows:
        if all(median(p, size, k) is None or median(p, size, k) < 0 for p in peers for k in keys): continue
        cells = [" / ".join(show(median(p, size, k), digits) for k in keys) for p in peers]
        ratios = []
        for other in ("node", "floor"):
            ours, theirs = (median(p, size, ratio) if ratio else None for p in ("ours", other))
            ratios.append(f"{ours / theirs:.2f}" if ours and theirs and ours > 0 and theirs > 0 else "")
        print(f"| {name} | " + " | ".join(cells) + " | " + " | ".join(ratios) + " |")
PY
