#!/usr/bin/env bash
# Key-to-frame latency while logins run, before and after, side by side in
# one run: the server of commit BEFORE (default ed9f83b, whose logins hash on
# the event loop; built once into build/bench-before) and this tree's, each
# to the same load on loopback, with the loop thread's time on a CPU and
# waiting for one (ms) while the load ran. Bounded: PLAYERS games
# (default 200), LOGINS a second (default 20), for SECONDS (default 30).
#   bench/server/logins.sh [PLAYERS] [LOGINS] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
before_commit=${BEFORE:-ed9f83b}
before=$root/build/bench-before/$before_commit
players=${1:-200}
logins=${2:-20}
seconds=${3:-30}
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"

. ./build_before.sh
build_before "$before_commit" "$before" vimba-server vimba

scratch=$(mktemp -d)
server=
stop() { if [ -n "$server" ]; then kill -TERM "$server" 2> /dev/null || true; wait "$server" 2> /dev/null || true; fi; server=; }
trap 'stop; rm -rf "$scratch"' EXIT
wait_for() { for _ in $(seq 100); do grep -q "listening on" "$1" && return; sleep 0.1; done; cat "$1"; exit 1; }

run() {  # NAME SERVER VIMBA WEB PORT LOGINS
  "$2" --listen "127.0.0.1:$5" --data "$scratch/$1" --vimba "$3" --web "$4" --max-games "$players" \
    2> "$scratch/$1.log" &
  server=$!
  wait_for "$scratch/$1.log"
  # The loop thread's time on a CPU and waiting for one (schedstat, ns):
  # what the machine's other work takes from it, beside what it does.
  read -r cpu0 wait0 _ < "/proc/$server/task/$server/schedstat"
  node logins.mjs "http://127.0.0.1:$5/" "$players" "$6" "$seconds" > "$scratch/$1.json"
  read -r cpu1 wait1 _ < "/proc/$server/task/$server/schedstat"
  echo "{\"loopCpuMs\": $(((cpu1 - cpu0) / 1000000)), \"loopWaitMs\": $(((wait1 - wait0) / 1000000))}" > "$scratch/$1.loop"
  stop
}
# Each with no logins and with them. Both serve this build's page: the load
# needs only its WebSocket and API.
run before-quiet "$before/build/server/vimba-server" "$before/build/game/vimba" "$build/server/web" 18621 0
run before "$before/build/server/vimba-server" "$before/build/game/vimba" "$build/server/web" 18622 "$logins"
run after-quiet "$build/server/vimba-server" "$build/game/vimba" "$build/server/web" 18623 0
run after "$build/server/vimba-server" "$build/game/vimba" "$build/server/web" 18624 "$logins"

node -e '
const names = ["before-quiet", "before", "after-quiet", "after"];
const read = (f) => JSON.parse(require("fs").readFileSync(f, "utf8"));
const runs = process.argv.slice(1).map((f) => ({ ...read(f), ...read(f.replace(/json$/, "loop")) }));
console.log(`${runs[0].players} players typing for ${runs[0].seconds} s, without and with ${runs[1].loginsPerSecond} logins/s;`
            + " key-to-frame at the players (ms)");
console.log("                keys      p50      p99      max   logins answered   login p50   loop CPU   loop waited");
runs.forEach((r, i) =>
  console.log(names[i].padEnd(13), String(r.keys).padStart(7), ...[r.p50, r.p99, r.max].map((x) => String(x).padStart(8)),
              "  " + JSON.stringify(r.logins).padEnd(16), String(r.loginP50).padStart(10),
              String(r.loopCpuMs).padStart(10), String(r.loopWaitMs).padStart(13)));
' "$scratch/before-quiet.json" "$scratch/before.json" "$scratch/after-quiet.json" "$scratch/after.json"
