#!/bin/bash
# The real vimba in an 80x25 tmux window: create a character, walk from the
# west door of the first room through the east door, then quit with Esc. The
# last picture must stay on the screen and the terminal modes must come back
# as they were.
#
# Usage: vimba_walk_test.sh PATH_TO_VIMBA
set -euo pipefail

vimba=$(realpath "${1:?usage: $0 PATH_TO_VIMBA}")
source "$(dirname "$0")/tmux_lib.sh" vimba-walk
session=walk

# The pane records the modes before and after the game and then stays open,
# so the final picture can be read.
t new-session -d -s "$session" -x 80 -y 25 \
    "stty -g >'$work/before'; '$vimba'; echo \$? >'$work/status'; stty -g >'$work/after'; sleep 60"

wait_for_row 5 "1=Pelaa"
make_character
wait_for_row 5 "☻"                        # on the west door
[[ "$(row 15)" == " olet oven kohdalla"* ]] || fail "no door phrase at the start"

# Each "6" is one turn: a step east, or a blow at a monster in the way. A
# level-up screen on the way takes "h".
player_col() {
    local line
    line=$(row 5)
    local prefix=${line%%☻*}
    [[ "$prefix" == "$line" ]] && { echo 0; return; }
    echo $(( ${#prefix} + 1 ))
}
for step in $(seq 80); do
    [[ "$(player_col)" == 21 ]] && break
    turn=$(row 13)
    t send-keys -t "$session" 6
    for _ in $(seq 100); do
        if [[ "$(row 1)" == "nostat:"* ]]; then
            t send-keys -t "$session" h
        elif [[ "$(row 13)" != "$turn" ]]; then
            break
        fi
        sleep 0.05
    done
    [[ -e "$work/status" ]] && fail "the game ended on the way (step $step)"
done
[[ "$(player_col)" == 21 ]] || fail "never reached the east door"

t send-keys -t "$session" 6
wait_for_row 15 "Astut uuteen huoneeseen olet oven kohdalla"
[[ "$(player_col)" == 1 ]] || fail "not on the west door of the new room"

t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end the game"

[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
# The line of how the run ended is written on row 25, below the picture, and
# its line feed moves the picture up one row.
[[ "$(row 14)" == "Astut uuteen huoneeseen olet oven kohdalla"* ]] || fail "the last picture is gone"
[[ "$(row 4)" == "☺"* ]] || fail "no end mark on the player's square"
[[ "$(row 9)" == "Kulkija"* ]] || fail "the name line is gone"
[[ "$(row 24)" == "vimba: quit on turn "*", level 1. To go on: vimba --resume" ]] || fail "no line of how the run ended"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"

echo "vimba walk: ok ($step turns to the east door)"
