#!/bin/bash
# The real vimba outside its terminal's session (no SIGHUP comes when the
# terminal closes), with 300 beeping keys typed ahead: closing the terminal
# ends it at once, as a hang-up, rather than after the 17 s the queued keys'
# beeps would take.
#
# Usage: vimba_hangup_test.sh PATH_TO_VIMBA
set -euo pipefail

vimba=$(realpath "${1:?usage: $0 PATH_TO_VIMBA}")
source "$(dirname "$0")/tmux_lib.sh" vimba-hangup
pid=
stop_game() {
    [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
    cleanup
}
trap stop_game EXIT

session=detached
cat >"$work/detached.sh" <<SCRIPT
setsid sh -c 'sh -c "echo \\\$\\\$ > $work/pid; exec $vimba --clock 10:20:30.40"; echo \$? > $work/status'
sleep 60
SCRIPT
t new-session -d -s "$session" -x 80 -y 25 "bash '$work/detached.sh'"
wait_for_row 5 "1=Pelaa"
wait_for_file "$work/pid" "no pid of the detached game"
pid=$(cat "$work/pid")
make_character

# Each "x" is a wrong key: a beep of a clock tick, no turn.
keys=()
for _ in $(seq 300); do keys+=(x); done
t send-keys -t "$session" "${keys[@]}"
sleep 0.3
kill -0 "$pid" 2>/dev/null || fail "the game ended before its terminal closed"
t kill-session -t "$session"
for _ in $(seq 40); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
kill -0 "$pid" 2>/dev/null && fail "the game still runs 2 s after its terminal closed"
pid=
wait_for_file "$work/status" "no status of the detached game"
[[ "$(cat "$work/status")" == 129 ]] || fail "exit status $(cat "$work/status") after the terminal closed, not that of SIGHUP"

echo "vimba hang-up: ok"
