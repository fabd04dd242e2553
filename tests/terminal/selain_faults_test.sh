#!/bin/bash
# The real selain in tmux against what could leave it stuck: a FIFO with no
# writer (Esc must still end it), a FIFO whose writer is slow (its data shown
# as it comes, Esc ends it), a name with terminal controls in its error
# line (quoted, never acted on), and a viewer outside the terminal's session,
# streaming /dev/zero, whose terminal is closed (it must end as on a hang-up,
# not spin).
#
# Usage: selain_faults_test.sh PATH_TO_SELAIN
set -euo pipefail

selain=$(realpath "${1:?usage: $0 PATH_TO_SELAIN}")
source "$(dirname "$0")/tmux_lib.sh" selain-faults
source "$(dirname "$0")/selain_lib.sh"

mkdir "$work/files"
mkfifo "$work/files/putki"
writer=
pid=
stop_children() {
    [[ -n "$writer" ]] && kill "$writer" 2>/dev/null || true
    [[ -n "$pid" ]] && kill -KILL "$pid" 2>/dev/null || true
    cleanup
}
trap stop_children EXIT

# Esc ends a viewer that opens a FIFO no one writes to.
start nowriter
wait_for_prompt
t send-keys -t "$session" "putki" Enter
sleep 0.5
t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end the viewer on a FIFO without a writer"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status") on a FIFO without a writer"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ after a FIFO without a writer"

# A writer that gives three letters and keeps the FIFO open: they are shown,
# and Esc ends the viewer while it waits for more.
start slowwriter
wait_for_prompt
sh -c 'printf "Abc"; exec sleep 30' >"$work/files/putki" &
writer=$!
t send-keys -t "$session" "putki" Enter
wait_for_row 1 "Abc"
t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end the viewer on a FIFO with a slow writer"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status") on a FIFO with a slow writer"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ after a FIFO with a slow writer"
kill "$writer" 2>/dev/null || true
writer=

# A name with an OSC title sequence, a bell and C1 CSIs, its error line
# on the terminal itself: the name is shown quoted, and the pane's title
# stays as it was.
session=evilname
rm -f "$work/status"
printf '%s' $'/nonexistent/\e]0;PWNED\a\xc2\x9b\x9b' >"$work/evil"
cat >"$work/evil.sh" <<SCRIPT
cd '$work/files'
'$selain' "\$(cat '$work/evil')" 2> >(tee '$work/err' >&2)
echo \$? > '$work/status'
sleep 60
SCRIPT
t new-session -d -s "$session" -x 80 -y 25 "bash '$work/evil.sh'"
wait_for_file "$work/status" "selain never ended on a name that does not exist"
[[ "$(cat "$work/status")" == 1 ]] || fail "exit status $(cat "$work/status") for a name that does not exist"
sleep 0.2
LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f\x9b]' "$work/err" && fail "controls in the error line: $(od -c "$work/err" | head)"
screen | grep -qF 'selain: /nonexistent/\x1B]0;PWNED\x07\xC2\x9B\x9B: No such file or directory' ||
    fail "the error line does not show the name quoted"
[[ "$(t display-message -p -t "$session" '#{pane_title}')" != *PWNED* ]] || fail "the error line set the pane's title"

# Outside the terminal's session no SIGHUP comes when the terminal closes:
# the end of the keyboard is what ends the viewer, with the status of a
# hang-up.
session=detached
rm -f "$work/pid" "$work/status"
cat >"$work/detached.sh" <<SCRIPT
cd '$work/files'
setsid sh -c 'sh -c "echo \\\$\\\$ > $work/pid; exec $selain"; echo \$? > $work/status'
sleep 60
SCRIPT
t new-session -d -s "$session" -x 80 -y 25 "bash '$work/detached.sh'"
wait_for_prompt
wait_for_file "$work/pid" "no pid of the detached viewer"
pid=$(cat "$work/pid")
t send-keys -t "$session" "/dev/zero" Enter
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "the detached viewer ended before its terminal closed"
t kill-session -t "$session"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
before=$(cpu_ticks "$pid")
sleep 3
if kill -0 "$pid" 2>/dev/null; then
    used=$(( $(cpu_ticks "$pid") - before ))
    fail "the detached viewer still runs 3 s after its terminal closed, $used clock ticks of CPU meanwhile"
fi
pid=
wait_for_file "$work/status" "no status of the detached viewer"
[[ "$(cat "$work/status")" == 129 ]] || fail "exit status $(cat "$work/status") after the terminal closed, not that of SIGHUP"

echo "selain faults: ok"
