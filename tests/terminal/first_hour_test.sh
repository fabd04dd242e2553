#!/bin/bash
# What a new player meets first, on the real programs in an 80x25 tmux
# window: the short and the joined forms of the command line (-h, -V,
# --clock=T) in all three programs; English at 80x24 (--lang en,
# VIMBA_LANG=en); selain as a pager (cat FILE | selain,
# and selain - < FILE), its keys taken from the terminal; and the terminal's
# bell for the wrong key's beep with VIMBA_SOUND=bell, once per beep and
# never for the other tones; and no sound file from the programs without
# tones.
#
# Usage: first_hour_test.sh PATH_TO_VIMBA PATH_TO_SELAIN PATH_TO_MAINOS
set -euo pipefail

vimba=$(realpath "${1:?usage: $0 VIMBA SELAIN MAINOS}")
selain=$(realpath "${2:?usage: $0 VIMBA SELAIN MAINOS}")
mainos=$(realpath "${3:?usage: $0 VIMBA SELAIN MAINOS}")
source "$(dirname "$0")/tmux_lib.sh" first-hour

# Runs "$1" in a new session $2 of 80x25; its status goes to $work/status.$2.
run_in() {
    session=$2
    t new-session -d -s "$session" -x 80 -y 25 "$1; echo \$? >'$work/status.$2'; sleep 60"
}

# -h and -V are --help and --version, in every program.
for p in "$vimba" "$selain" "$mainos"; do
    name=$(basename "$p")
    [[ "$("$p" -V)" == "$name "[0-9]* ]] || fail "$name -V: $("$p" -V)"
    [[ "$("$p" -h)" == "$("$p" --help)" ]] || fail "$name -h differs from --help"
    [[ "$("$p" -h | head -1)" == "$name: "* ]] || fail "$name -h: no help"
done

# --clock=T is --clock T: the same title and the same roll of the race menu.
vimba_menu() {
    run_in "'$vimba' $1" "$2"
    make_character
    screen
    t send-keys -t "$session" Escape
    wait_for_file "$work/status.$2" "Esc did not end vimba $1"
}
apart=$(vimba_menu "--clock 10:20:30.40" apart)
joined=$(vimba_menu "--clock=10:20:30.40" joined)
[[ "$apart" == "$joined" ]] || fail "vimba --clock=T differs from --clock T"
[[ "$(cat "$work/status.joined")" == 0 ]] || fail "vimba --clock=T ended with $(cat "$work/status.joined")"

run_in "'$mainos' --clock 01:02:03" mainos-apart
wait_for_file "$work/status.mainos-apart" "mainos did not end"
apart=$(screen)
run_in "'$mainos' --clock=01:02:03" mainos-joined
wait_for_file "$work/status.mainos-joined" "mainos did not end"
[[ "$(screen)" == "$apart" ]] || fail "mainos --clock=T differs from --clock T"

# The pager: standard input shown, the keys from the terminal.
for _ in $(seq 30); do echo "Oli kerran makkara, 42 nimeltansa makkara."; done >"$work/kirja.txt"
letters=$(tr -cd 'A-Za-z' <"$work/kirja.txt")
for how in "cat '$work/kirja.txt' | '$selain'" "'$selain' - <'$work/kirja.txt'"; do
    run_in "stty -g >'$work/before'; $how; s=\$?; stty -g >'$work/after'; (exit \$s)" "pager$RANDOM"
    wait_for_row 1 "${letters:0:79}"
    wait_for_row 10 "${letters:711:79}"
    [[ -e "$work/status.$session" ]] && fail "$how ended by itself"
    t send-keys -t "$session" Escape
    wait_for_file "$work/status.$session" "Esc did not end $how"
    [[ "$(cat "$work/status.$session")" == 0 ]] || fail "$how ended with $(cat "$work/status.$session")"
    cmp -s "$work/before" "$work/after" || fail "terminal modes differ after $how"
done
run_in "'$selain' - </dev/tty 2>'$work/err'" pager-tty
wait_for_file "$work/status.pager-tty" "selain - on a terminal did not end"
[[ "$(cat "$work/status.pager-tty")" == 2 ]] || fail "selain - on a terminal ended with $(cat "$work/status.pager-tty")"
grep -q "standard input is the terminal" "$work/err" || fail "selain - on a terminal: $(cat "$work/err")"

# English at 80x24: the game's menus and messages, the viewer's prompt, the
# advert's slogan, with --lang en or VIMBA_LANG=en.
session=english
t new-session -d -s "$session" -x 80 -y 24 "'$vimba' --lang en --clock 10:20:30; echo \$? >'$work/status.english'; sleep 60"
wait_for_row 5 "1=Play"
t send-keys -t "$session" 1
wait_for_row 1 "NAME:"
t send-keys -t "$session" "Kulkija" Enter
wait_for_row 1 "Race"
[[ "$(row 3)" == "2=human"* ]] || fail "race menu in English: $(row 3)"
t send-keys -t "$session" 2
wait_for_row 1 "Your job"
t send-keys -t "$session" 1
wait_for_row 10 "Kulkija"
[[ "$(row 11)" == "Human"* && "$(row 12)" == "Fighter"* ]] || fail "the name block in English"
[[ "$(row 15)" == " you are at a door"* ]] || fail "the door phrase in English: $(row 15)"
t send-keys -t "$session" Escape
wait_for_file "$work/status.english" "Esc did not end the English game"
mkdir -p "$work/dir"
run_in "cd '$work/dir' && VIMBA_LANG=en '$selain'" selain-english
wait_for_row 1 " Directory of"
for _ in $(seq 100); do screen | grep -q "^a file:" && break; sleep 0.05; done
screen | grep -q "^a file:" || fail "the viewer's prompt in English"
t send-keys -t "$session" C-c
run_in "'$mainos' --lang=en --clock 10:20:30" mainos-english
wait_for_file "$work/status.mainos-english" "mainos did not end"
[[ "$(screen)" != "$apart" ]] && screen | grep -q "[a-z]" || fail "no English advert"

# The viewer and the advert make no tones: they open no sound device, and
# VIMBA_SOUND's file is not written.
run_in "VIMBA_SOUND=wav:'$work/mainos.wav' '$mainos'" mainos-wav
wait_for_file "$work/status.mainos-wav" "mainos did not end"
run_in "echo Abc | VIMBA_SOUND=wav:'$work/selain.wav' '$selain'" selain-wav
wait_for_row 1 "Abc"
t send-keys -t "$session" Escape
wait_for_file "$work/status.selain-wav" "selain did not end"
[[ ! -e "$work/mainos.wav" && ! -e "$work/selain.wav" ]] || fail "a program without tones wrote a sound file"

# The bell: the game's output is copied as it comes, and the bells counted.
session=bell
t new-session -d -s "$session" -x 80 -y 25 \
    "while [ ! -e '$work/go' ]; do sleep 0.05; done; VIMBA_SOUND=bell '$vimba' --clock 10:20:30; echo \$? >'$work/status.bell'; sleep 60"
t pipe-pane -t "$session" -o "cat >>'$work/bell.out'"
touch "$work/go"
make_character
bells() { tr -cd '\a' <"$work/bell.out" | wc -c; }
# Two wrong keys far apart ring twice; three at once ring once; the kick's
# tone rings nothing. The title's silence of 24 ticks is over first: a beep
# waits for it.
sleep 1.4
wait_for_bells() {
    for _ in $(seq 100); do
        [[ "$(bells)" == "$1" ]] && return 0
        sleep 0.05
    done
    fail "$(bells) bells, not $1, $2"
}
t send-keys -t "$session" x
wait_for_bells 1 "for a wrong key"
sleep 0.3
t send-keys -t "$session" x
wait_for_bells 2 "for a second wrong key after a pause"
sleep 0.3
t send-keys -t "$session" xxx
wait_for_bells 3 "for three wrong keys at once"
t send-keys -t "$session" k
sleep 1
t send-keys -t "$session" Escape
wait_for_file "$work/status.bell" "Esc did not end the game"
sleep 0.2
[[ "$(bells)" == 3 ]] || fail "$(bells) bells after three wrong keys at once and a kick"

echo "first hour: ok"
