#!/bin/bash
# The real mainos from a shell in an 80x25 tmux window: the framed picture is
# drawn at the top left and stays after the program ends, the shell's next
# prompt comes on row 19 below it, and the terminal modes are as before.
#
# Usage: mainos_picture_test.sh PATH_TO_MAINOS
set -euo pipefail

mainos=$(realpath "${1:?usage: $0 PATH_TO_MAINOS}")
export LC_ALL=C.UTF-8

socket="mainos-picture-$$"
session=picture
t() { tmux -L "$socket" "$@"; }
work=$(mktemp -d)
cleanup() {
    t kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

screen() { t capture-pane -t "$session" -p; }
row() { screen | sed -n "${1}p"; }
repeat() { local out=""; for _ in $(seq "$2"); do out+=$1; done; echo "$out"; }

t new-session -d -s "$session" -x 80 -y 25 "env PS1='\$ ' bash --norc --noprofile -i"
t send-keys -t "$session" \
    "clear; stty -g >'$work/before'; '$mainos'; echo \$? >'$work/status'; stty -g >'$work/after'" Enter
for _ in $(seq 100); do
    [[ -e "$work/after" ]] && break
    sleep 0.05
done
[[ -e "$work/after" ]] || fail "mainos did not end"
sleep 0.2

[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"

full=$(repeat █ 45)░
[[ "$(row 1)" == " $(repeat █ 9)MOXA-the God of weirdness$(repeat █ 9)░" ]] || fail "row 1: frame and alias"
[[ "$(row 2)" == "███████   *ZANDOVIKS*  production\$   ████████░" ]] || fail "row 2: banner"
for r in 3 6 8; do
    [[ "$(row "$r")" == "$full" ]] || fail "row $r is not frame only"
done
for r in 4 5; do
    line=$(row "$r")
    [[ ${#line} == 46 && "$line" == █* && "$line" == *█░ ]] || fail "row $r: slogan inside the frame"
done
[[ "$(row 7)" == "█   http://www.zandoviks.example.com/moxa/  █░" ]] || fail "row 7: web line"
[[ "$(row 9)" == "█    <mailto:moxa@zandoviks.example.org>    █░" ]] || fail "row 9: mail line"
[[ "$(row 10)" == " $(repeat █ 43)░" ]] || fail "row 10: frame"
for r in $(seq 11 18); do
    [[ -z "$(row "$r" | tr -d ' ')" ]] || fail "row $r is not empty"
done
[[ "$(row 19)" == '$'* ]] || fail "the shell prompt is not on row 19"

echo "mainos picture: ok"
