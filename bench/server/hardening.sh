#!/usr/bin/env bash
# What one anonymous client could take from the others, before and after the
# server was hardened, side by side in one run: the server of commit BEFORE
# (default 47fb3d8, built once into build/bench-before/, or the build folder
# BEFORE_BUILD names) and this tree's, each started fresh on loopback for
# each figure. Bounded in count and time; every server and folder it makes
# is removed on the way out.
#   H1  memory under a flood of refused messages that are never read
#   H2  open files and CPU under 3,000 connections that send nothing
#       (the server's file limit set to 2,048 for it)
#   H3  games one address starts by "play, then close" (--max-games 100)
#   H5  the lobby's time and /frames beside one live game of 100,000 keys
#   H6  the players' key to frame while 100 logins come from 100 addresses
#   bench/server/hardening.sh [H1 H2 H3 H5 H6]
set -euo pipefail
cd "$(dirname "$0")"
root=$(cd ../.. && pwd)
build=${VIMBA_BUILD:-$root/build/release}
before_commit=${BEFORE:-47fb3d8}
before=${BEFORE_BUILD:-$root/build/bench-before/$before_commit/build}
figures=("$@")
[ ${#figures[@]} -gt 0 ] || figures=(H1 H2 H3 H5 H6)
[ -d node_modules ] || npm ci --no-audit --no-fund --loglevel=error
ulimit -n "$(ulimit -Hn)"

if [ ! -x "$before/server/vimba-server" ]; then
  echo "building the server of $before_commit in $before" >&2
  source=$root/build/bench-before/$before_commit/source
  rm -rf "$source" "$before"
  mkdir -p "$source"
  git -C "$root" archive "$before_commit" | tar -x -C "$source"
  cmake -S "$source" -B "$before" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMBA_TESTS=OFF -DVIMBA_SERVER=ON > /dev/null
  cmake --build "$before" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-3}" --target vimba-server vimba > /dev/null
fi

scratch=$(mktemp -d)
server=
stop() {
  [ -n "$server" ] || return 0
  kill -TERM "$server" 2> /dev/null || true
  for _ in $(seq 100); do kill -0 "$server" 2> /dev/null || break; sleep 0.1; done
  kill -KILL "$server" 2> /dev/null || true
  wait "$server" 2> /dev/null || true
  server=
}
trap 'stop; rm -rf "$scratch"' EXIT
port=

start() {  # SIDE DATA [FILE LIMIT] [SERVER OPTIONS...]: the server of SIDE (before, after) on a new port
  local side=$1 data=$2 files=$3
  shift 3
  local dir=$build
  [ "$side" = before ] && dir=$before
  local limit=()
  [ "$files" = - ] || limit=(prlimit "--nofile=$files:$files")
  "${limit[@]}" "$dir/server/vimba-server" --listen 127.0.0.1:0 --data "$data" --vimba "$dir/game/vimba" \
    --web "$build/server/web" "$@" 2> "$data.log" &
  server=$!
  for _ in $(seq 300); do
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$data.log" 2> /dev/null)
    [ -z "$port" ] || return 0
    sleep 0.1
  done
  cat "$data.log" >&2
  exit 1
}
url() { echo "http://127.0.0.1:$port/"; }

for figure in "${figures[@]}"; do
  for side in before after; do
    data=$scratch/$figure-$side
    case $figure in
      H1)
        start $side "$data" -
        echo "$figure $side $(node hardening.mjs refusals "$(url)" "$server")"
        ;;
      H2)
        start $side "$data" 2048
        echo "$figure $side $(node hardening.mjs half-open "$(url)" "$server" 3000)"
        ;;
      H3)
        start $side "$data" - --max-games 100
        echo "$figure $side $(node hardening.mjs games "$(url)")"
        ;;
      H5)
        start $side "$data" -
        made=$(node hardening.mjs make-game "$(url)")
        stop
        game=$(node -e 'console.log(JSON.parse(process.argv[1]).game)' "$made")
        token=$(node -e 'console.log(JSON.parse(process.argv[1]).token)' "$made")
        # 100,000 keys more of a mood asked for and left: no turn passes.
        awk 'BEGIN { for (i = 0; i < 50000; i++) print "t\nZ" }' >> "$data/recordings/$game.rec"
        start $side "$data" -
        echo "$figure $side $(node hardening.mjs long-game "$(url)" "$game" "$token")"
        ;;
      H6)
        start $side "$data" -
        echo "$figure $side $(node logins.mjs "$(url)" 50 20 5 100)"
        ;;
      *) echo "unknown figure: $figure" >&2; exit 2 ;;
    esac
    stop
  done
done
