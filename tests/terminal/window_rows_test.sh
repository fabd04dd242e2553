#!/bin/bash
# One program from an interactive shell in small tmux windows. At 80x24 it
# runs with its picture in rows 1 to 24 and, once it has ended, the shell's
# prompt comes below the picture. At 80x23 it shows the notice with the size
# it needs and the size it has; keys typed meanwhile are dropped, and at 80x25
# the picture comes back (or first appears) and the program goes on as if
# nothing had been typed. The terminal modes come back as they were.
#
# Usage: window_rows_test.sh vimba|selain|mainos PATH_TO_PROGRAM
set -euo pipefail

kind=${1:?usage: $0 vimba|selain|mainos PATH_TO_PROGRAM}
program=$(realpath "${2:?usage: $0 vimba|selain|mainos PATH_TO_PROGRAM}")
# On PATH, so that the line after a game names it as "vimba" and fits a row.
export PATH="$(dirname "$program"):$PATH"
source "$(dirname "$0")/tmux_lib.sh" "window-rows-$kind"

mkdir "$work/files"
# 60 lines of 33 letters: a full page of 20 rows and 400 letters more.
for _ in $(seq 60); do echo "Oli kerran makkara, 42 nimeltansa makkara."; done >"$work/files/kirja.txt"
letters=$(tr -cd 'A-Za-z' <"$work/files/kirja.txt")

# Starts the program from a shell in a new session $1 of $2 columns and $3
# rows, in $work/files, keeping the modes before and after it and its status.
start() {
    session=$1
    rm -f "$work/before" "$work/after" "$work/status"
    t new-session -d -s "$session" -x "$2" -y "$3" "cd '$work/files'; env PS1='\$ ' bash --norc --noprofile -i"
    t send-keys -t "$session" \
        "clear; stty -g >'$work/before'; '$program'; echo \$? >'$work/status'; stty -g >'$work/after'" Enter
}

ended() {
    wait_for_file "$work/after" "$kind did not end"
    [[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
    cmp -s "$work/before" "$work/after" || fail "terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"
    sleep 0.2
}

# Waits for the notice of a window too small: both sizes, both languages.
wait_for_notice() {
    local needed=$1 now=$2
    for _ in $(seq 200); do
        if screen | grep -qF "$kind tarvitsee $needed merkin ikkunan (nyt $now). Lopetus: Ctrl-C." &&
            screen | grep -qF "$kind needs a window of $needed characters (now $now). To quit: Ctrl-C."; then
            return 0
        fi
        sleep 0.05
    done
    fail "no notice of $needed needed, $now now"
}

no_notice() {
    if screen | grep -q "tarvitsee"; then fail "a notice in a window large enough"; fi
}

wait_for_prompt() {
    for _ in $(seq 200); do
        screen | grep -q "^filukka:" && return 0
        sleep 0.05
    done
    fail "no prompt"
}

case "$kind" in
vimba)
    start rows24 80 24
    wait_for_row 5 "1=Pelaa"
    no_notice
    make_character
    [[ "$(row 5)" == "☻"* ]] || fail "the player is not on the west door of row 5"
    [[ "$(row 15)" == " olet oven kohdalla"* ]] || fail "no door phrase on row 15"
    t send-keys -t "$session" Escape
    ended
    # The game leaves its cursor on row 25: the line of how the run ended
    # moves the picture up one row, and the prompt another.
    [[ "$(row 3)" == "☺"* ]] || fail "the end mark is not two rows up"
    [[ "$(row 8)" == "Kulkija"* ]] || fail "the name line is not two rows up"
    [[ "$(row 23)" == "vimba: quit on turn "* ]] || fail "the line of how the run ended is not on row 23"
    [[ "$(row 24)" == '$'* ]] || fail "the shell prompt is not on row 24, below the picture"

    start rows23 80 24
    wait_for_row 5 "1=Pelaa"
    t resize-window -t "$session" -x 80 -y 23
    wait_for_notice "80 x 24" "80 x 23"
    t send-keys -t "$session" 1
    sleep 0.3
    t resize-window -t "$session" -x 80 -y 25
    wait_for_row 5 "1=Pelaa"
    no_notice
    sleep 0.3
    [[ "$(row 5)" == "1=Pelaa"* && "$(row 1)" != "NIMI:"* ]] || fail "the key typed under the notice was acted on"
    make_character
    t send-keys -t "$session" Escape
    ended
    [[ "$(row 9)" == "Kulkija"* ]] || fail "the last picture is gone"
    [[ "$(row 24)" == "vimba: quit on turn "* ]] || fail "the line of how the run ended is not on row 24"
    [[ "$(row 25)" == '$'* ]] || fail "the shell prompt is not on row 25"
    ;;
selain)
    start rows24 80 24
    wait_for_row 1 " Directory of"
    wait_for_prompt
    no_notice
    t send-keys -t "$session" "kirja.txt" Enter
    wait_for_row 22 "[Enter]"
    [[ "$(row 1)" == "${letters:0:79}" ]] || fail "row 1 is not the first 79 letters"
    [[ "$(row 20)" == "${letters:1501:79}" ]] || fail "row 20 is not letters 1502 on"
    t send-keys -t "$session" Escape
    ended
    [[ "$(row 1)" == "${letters:0:79}" ]] || fail "the page is gone after the end"
    [[ "$(row 22)" == "[Enter]"* ]] || fail "the pause mark is gone after the end"
    [[ "$(row 23)" == '$'* ]] || fail "the shell prompt is not on row 23, below the page"

    start rows23 80 23
    wait_for_notice "80 x 24" "80 x 23"
    t send-keys -t "$session" "kirja.txt" Enter
    sleep 0.3
    t resize-window -t "$session" -x 80 -y 25
    wait_for_prompt
    no_notice
    sleep 0.3
    [[ "$(screen | grep "^filukka:")" == "filukka:" ]] || fail "keys typed under the notice reached the prompt"
    t send-keys -t "$session" "kirja.txt" Enter
    wait_for_row 22 "[Enter]"
    t send-keys -t "$session" Escape
    ended
    ;;
mainos)
    start rows24 80 24
    ended
    [[ "$(row 1)" == " █████████MOXA-the God"* ]] || fail "row 1: frame and alias"
    [[ "$(row 10)" == " ███"* ]] || fail "row 10: frame"
    [[ "$(row 19)" == '$'* ]] || fail "the shell prompt is not on row 19, below the picture"

    start rows23 80 23
    wait_for_notice "80 x 24" "80 x 23"
    t send-keys -t "$session" "echo typed"
    sleep 0.3
    [[ -e "$work/status" ]] && fail "mainos ended under the notice"
    t resize-window -t "$session" -x 80 -y 25
    ended
    [[ "$(row 1)" == " █████████MOXA-the God"* ]] || fail "row 1 after the notice"
    [[ "$(row 19)" == '$' ]] || fail "keys typed under the notice reached the shell: $(row 19)"
    ;;
*)
    fail "unknown program $kind"
    ;;
esac

echo "$kind in small windows: ok"
