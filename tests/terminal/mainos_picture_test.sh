#!/bin/bash
# The real mainos from an interactive shell in an 80x25 tmux window: once the
# program has ended and the shell has printed its next prompt, the picture
# still stands at the top left and the prompt is on row 19, right below it.
# (The picture itself, cell by cell, is checked in terminal_test.cpp.)
#
# Usage: mainos_picture_test.sh PATH_TO_MAINOS
set -euo pipefail

mainos=$(realpath "${1:?usage: $0 PATH_TO_MAINOS}")
source "$(dirname "$0")/tmux_lib.sh" mainos-picture
session=picture

repeat() { local out=""; for _ in $(seq "$2"); do out+=$1; done; echo "$out"; }

t new-session -d -s "$session" -x 80 -y 25 "env PS1='\$ ' bash --norc --noprofile -i"
t send-keys -t "$session" \
    "clear; stty -g >'$work/before'; '$mainos'; echo \$? >'$work/status'; stty -g >'$work/after'" Enter
wait_for_file "$work/after" "mainos did not end"
sleep 0.2

[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"

[[ "$(row 1)" == " $(repeat █ 9)MOXA-the God of weirdness$(repeat █ 9)░" ]] || fail "row 1: frame and alias"
[[ "$(row 2)" == "███████   *ZANDOVIKS*  production\$   ████████░" ]] || fail "row 2: banner"
[[ "$(row 10)" == " $(repeat █ 43)░" ]] || fail "row 10: frame"
for r in $(seq 11 18); do
    [[ -z "$(row "$r" | tr -d ' ')" ]] || fail "row $r is not empty"
done
[[ "$(row 19)" == '$'* ]] || fail "the shell prompt is not on row 19"

echo "mainos picture: ok"
