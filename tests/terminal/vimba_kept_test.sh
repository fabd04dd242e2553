#!/bin/bash
# Games kept in the state folder, in tmux: a game played as usual is kept
# there, the line after it says how to go on, and a plain --resume goes on
# with it; with no unfinished game --resume says so; --no-record keeps
# nothing; a folder that cannot be made, or a full one, leaves the game
# playing and says why it was not kept; so does a read-only one. Nothing is
# ever overwritten. A recording a running game writes is not taken over by
# --resume, and a game killed outright does not keep it held. After Ctrl-C
# at a prompt the terminal is given back on a fresh row.
#
# Usage: vimba_kept_test.sh PATH_TO_VIMBA
set -euo pipefail

vimba=$(realpath "${1:?usage: $0 PATH_TO_VIMBA}")
source "$(dirname "$0")/tmux_lib.sh" vimba-kept
folder="$XDG_STATE_HOME/vimba"
mounted=
unmount() {
    [[ -n "$mounted" ]] && umount "$mounted" 2>/dev/null || true
    cleanup
}
trap unmount EXIT

# Runs vimba with the arguments $2... in a new 80x25 session $1, keeping its
# status and its error output (the shell stays when Ctrl-C ends vimba).
start() {
    session=$1
    shift
    rm -f "$work/status" "$work/err"
    printf '%q ' "$vimba" "$@" >"$work/command"
    t new-session -d -s "$session" -x 80 -y 25 \
        "trap : INT; $(cat "$work/command") 2>'$work/err'; echo \$? >'$work/status'; sleep 60"
}
ended() { wait_for_file "$work/status" "vimba did not end"; }

start first --clock 10:20:30.40
make_character
t send-keys -t "$session" 6 6 2
wait_for_row 13 " 4"
t send-keys -t "$session" Escape
ended
[[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status")"
kept=("$folder"/*.rec)
[[ ${#kept[@]} == 1 && -f "${kept[0]}" ]] || fail "not one game kept: $(ls -A "$folder")"
[[ "$(basename "${kept[0]}")" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}-[0-9]{2}\.rec$ ]] || fail "a name that does not sort by time: ${kept[0]}"
# Not on PATH: the line names the program by its path, runnable as printed.
[[ "$(cat "$work/err")" == "vimba: quit on turn 4, level 1. To go on: $vimba --resume" ]] || fail "the line after the game: $(cat "$work/err")"
tail -1 "${kept[0]}" | grep -qx Esc || fail "the Esc is not in the recording"

start again --resume
wait_for_row 13 " 4"
[[ "$(row 10)" == "Kulkija"* ]] || fail "the picture the game stood at is not shown"
t send-keys -t "$session" 5
wait_for_row 13 " 5"
t send-keys -t "$session" Escape
ended
[[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status") after going on"
[[ "$(ls "$folder" | wc -l)" == 1 ]] || fail "going on made another file: $(ls -A "$folder")"
[[ "$(tail -3 "${kept[0]}" | tr '\n' ' ')" == "2 5 Esc " ]] || fail "the keys did not go on in the same recording: $(tail -3 "${kept[0]}")"

# A recording a running game writes is held: --resume refuses it with one
# line and status 1, and nothing of it changes; once that game is killed
# outright (SIGKILL: no chance to let go), nothing holds it and --resume
# goes on with it.
start holder --resume "${kept[0]}"
wait_for_row 13 " 5"
cp "${kept[0]}" "$work/while-held"
status=0
"$vimba" --resume "${kept[0]}" </dev/null 2>"$work/held" || status=$?
[[ $status == 1 ]] || fail "--resume of a recording being written: status $status"
[[ "$(cat "$work/held")" == "vimba: ${kept[0]}: another running game is writing this recording" ]] ||
    fail "the refusal: $(cat "$work/held")"
cmp -s "${kept[0]}" "$work/while-held" || fail "the refused --resume changed the recording"
holder=$(ps -o pid= --ppid "$(t display -p -t holder '#{pane_pid}')" | tr -d ' ')
[[ -n "$holder" ]] || fail "no game in the holding pane"
kill -KILL "$holder"
ended
start after-kill --resume "${kept[0]}"
wait_for_row 13 " 5"
t send-keys -t "$session" Escape
ended
[[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status") going on after the holder was killed"

# Ctrl-C at NIMI: leaves the cursor after the prompt's text; the terminal
# is given back with the cursor at the start of a row of its own.
start interrupted --no-record
wait_for_row 5 "1=Pelaa"
t send-keys -t "$session" 1
wait_for_row 1 "NIMI:"
t send-keys -t "$session" C-c
ended
[[ "$(t display -p -t "$session" '#{cursor_x}')" == 0 ]] || fail "the line after the game starts inside the prompt's row"

start nothing --no-record
make_character
t send-keys -t "$session" Escape
ended
[[ "$(ls "$folder" | wc -l)" == 1 ]] || fail "--no-record kept a game"

# Deaths and victories cannot go on; neither can anything in an empty folder.
export XDG_STATE_HOME="$work/empty"
t set-environment -g XDG_STATE_HOME "$XDG_STATE_HOME"
start none --resume
ended
[[ "$(cat "$work/status")" == 1 ]] || fail "status $(cat "$work/status") with no game to go on with"
[[ "$(cat "$work/err")" == "vimba: no unfinished game in $work/empty/vimba" ]] || fail "$(cat "$work/err")"

# A folder that cannot be made: the game plays all the same.
t set-environment -g XDG_STATE_HOME /dev/null/state
start unmade
make_character
t send-keys -t "$session" Escape
ended
[[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status") without a folder"
head -1 "$work/err" | grep -q "^vimba: the game is not kept: /dev/null/state/vimba: " || fail "$(cat "$work/err")"

# A full folder (a tmpfs of 8 kB, where one can be mounted): the game goes
# on, what was kept stays, the line says why the rest was not.
mkdir "$work/small"
if mount -t tmpfs -o size=8k tmpfs "$work/small" 2>/dev/null; then
    mounted="$work/small"
    t set-environment -g XDG_STATE_HOME "$work/small"
    start full
    make_character
    keys=()
    for _ in $(seq 100); do keys+=(t Z); done
    for _ in $(seq 25); do t send-keys -t "$session" "${keys[@]}"; done
    t send-keys -t "$session" 5
    wait_for_row 13 " 2"
    t send-keys -t "$session" Escape
    ended
    [[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status") on a full disk"
    head -1 "$work/err" | grep -q "^vimba: the game is not kept: .*: No space left on device" || fail "$(cat "$work/err")"
    umount "$work/small"
    # A read-only one: the game plays, and the line says so.
    mount -t tmpfs -o ro tmpfs "$work/small"
    t set-environment -g XDG_STATE_HOME "$work/small"
    start readonly
    make_character
    t send-keys -t "$session" Escape
    ended
    [[ "$(cat "$work/status")" == 0 ]] || fail "status $(cat "$work/status") on a read-only folder"
    head -1 "$work/err" | grep -q "^vimba: the game is not kept: .*Read-only file system" || fail "$(cat "$work/err")"
    umount "$work/small"
    mounted=
else
    echo "no tmpfs to mount: the full and the read-only folder are not tried"
fi

echo "vimba kept games: ok"
