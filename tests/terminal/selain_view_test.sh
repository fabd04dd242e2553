#!/bin/bash
# The real selain in an 80x25 tmux window: the directory listing, the prompt,
# the first page of a small file, a page turn onto a clean screen, and Esc at
# the end of the file. The last page must stay and the terminal modes must
# come back as they were. Then a name that does not exist: one error line, exit
# status 1, modes restored, and no file created. A long file is left with one
# Esc at its first pause, and Esc at the listing's pause goes on to the prompt.
#
# Usage: selain_view_test.sh PATH_TO_SELAIN
set -euo pipefail

selain=$(realpath "${1:?usage: $0 PATH_TO_SELAIN}")
source "$(dirname "$0")/tmux_lib.sh" selain-view
source "$(dirname "$0")/selain_lib.sh"

mkdir "$work/files"
# 60 lines of 33 letters: a full page of 20 rows and 400 letters more.
for _ in $(seq 60); do echo "Oli kerran makkara, 42 nimeltansa makkara."; done >"$work/files/kirja.txt"
letters=$(tr -cd 'A-Za-z' <"$work/files/kirja.txt")
letters_row() { echo "${letters:$(( ($1 - 1) * 79 )):79}"; }

start view
wait_for_row 1 " Directory of"
screen | grep -q "kirja.txt" || fail "the listing does not show kirja.txt"
wait_for_prompt
t send-keys -t "$session" "kirja.txt" Enter
wait_for_row 22 "[Enter]"
for r in 1 2 19 20; do
    [[ "$(row "$r")" == "$(letters_row "$r")" ]] || fail "row $r of page 1 is not letters $(( (r - 1) * 79 + 1 )) on"
done
[[ -z "$(row 21 | tr -d ' ')" ]] || fail "row 21 is not empty"

t send-keys -t "$session" x
wait_for_row 1 "$(letters_row 21)"
wait_for_row 6 "${letters:1975}"
[[ "$(row 5)" == "$(letters_row 25)" ]] || fail "row 5 of page 2"
for r in 7 20 22; do
    [[ -z "$(row "$r" | tr -d ' ')" ]] || fail "row $r of the new page is not clean"
done

# The file is exhausted: other keys are ignored, Esc ends.
t send-keys -t "$session" q
sleep 0.3
[[ -e "$work/status" ]] && fail "a key other than Esc ended the viewer"
t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end the viewer"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status")"
[[ "$(row 1)" == "$(letters_row 21)" ]] || fail "the last page is gone"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ: $(cat "$work/before") / $(cat "$work/after")"

# A name that does not exist ends with one line naming it.
start missing
wait_for_prompt
t send-keys -t "$session" "puuttuu.txt" Enter
wait_for_file "$work/after" "a missing file did not end the viewer"
[[ "$(cat "$work/status")" == 1 ]] || fail "exit status $(cat "$work/status") for a missing file"
[[ "$(cat "$work/err")" == "selain: puuttuu.txt: No such file or directory" ]] ||
    fail "error output: $(cat "$work/err")"
[[ ! -e "$work/files/puuttuu.txt" ]] || fail "the missing file was created"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ after the error"

# A long file, 17 pages, is left with one Esc at its first pause.
for _ in $(seq 17); do head -c $(( 20 * 79 )) /dev/zero | tr '\0' 'k'; done >"$work/files/pitka.txt"
start long
wait_for_prompt
t send-keys -t "$session" "pitka.txt" Enter
wait_for_row 22 "[Enter]"
t send-keys -t "$session" Escape
wait_for_file "$work/after" "one Esc at the first pause did not end the viewer"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status") after Esc at the pause"
[[ "$(row 20)" == "$(head -c 79 /dev/zero | tr '\0' 'k')" ]] || fail "the first page is gone"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ after Esc at the pause"

# Esc at the directory listing's first pause ends the listing: its counts
# never come, and the prompt follows at once.
mkdir "$work/files/many"
for i in $(seq 1000 1399); do : >"$work/files/many/f$i"; done
cp "$work/files/kirja.txt" "$work/files/many/"
session=listing
rm -f "$work/after"
t new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/files/many'; stty -g >'$work/before'; '$selain'; echo \$? >'$work/status'; stty -g >'$work/after'; sleep 60"
wait_for_row 24 "Press any key to continue"
t send-keys -t "$session" Escape
wait_for_row 24 "filukka:"
if screen | grep -q "file(s)"; then fail "the listing went on after Esc"; fi
t send-keys -t "$session" "kirja.txt" Enter
wait_for_row 22 "[Enter]"
t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end the viewer after the listing"
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status") after the listing"

# Esc while the stream runs through bytes without letters (an endless pipe of
# spaces) ends the viewer: the keyboard is looked at all through the stream.
mkfifo "$work/files/spaces"
start stream
wait_for_prompt
tr '\0' ' ' </dev/zero >"$work/files/spaces" 2>/dev/null &
feeder=$!
t send-keys -t "$session" "spaces" Enter
sleep 0.5
[[ -e "$work/status" ]] && fail "the stream of spaces ended by itself"
t send-keys -t "$session" Escape
wait_for_file "$work/after" "Esc did not end a stream without letters"
kill "$feeder" 2>/dev/null || true
[[ "$(cat "$work/status")" == 0 ]] || fail "exit status $(cat "$work/status") after Esc in the stream"
cmp -s "$work/before" "$work/after" || fail "terminal modes differ after Esc in the stream"

echo "selain view: ok"
