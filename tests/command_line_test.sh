#!/bin/bash
# The programs' command lines where no terminal is needed: a forced
# recording that never starts keeps the old file (and a link's target); a
# replay read from a pipe or /dev/stdin; a dump that stops at its limit;
# --help and --version on a stdout that cannot be written; names with
# terminal controls quoted harmlessly in every program's error lines.
#
# Usage: command_line_test.sh VIMBA SELAIN MAINOS
set -euo pipefail

vimba=$(realpath "${1:?usage: $0 VIMBA SELAIN MAINOS}")
selain=$(realpath "${2:?}")
mainos=$(realpath "${3:?}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_STATE_HOME="$work/state"
cd "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Runs a command with stdin from /dev/null (so no terminal) and keeps its
# status in $status, its stderr in err.
run() {
    status=0
    "$@" </dev/null >out 2>err || status=$?
}

# A forced recording of a game that cannot start keeps the old file, and
# through a link keeps the target and the link.
mkdir rec
echo "old game" >rec/old.rec
echo "precious" >rec/target.txt
ln -s target.txt rec/link.rec
for name in rec/old.rec rec/link.rec; do
    run "$vimba" --record "$name" --force
    [[ $status == 2 ]] || fail "--record $name --force without a terminal: status $status"
    grep -q "needs a terminal" err || fail "no word of the terminal: $(cat err)"
done
[[ "$(cat rec/old.rec)" == "old game" ]] || fail "the old recording was changed: '$(cat rec/old.rec)'"
[[ "$(cat rec/target.txt)" == "precious" ]] || fail "the link's target was changed: '$(cat rec/target.txt)'"
[[ -L rec/link.rec ]] || fail "the link was removed"
[[ $(ls -A rec | wc -l) == 3 ]] || fail "files left behind: $(ls -A rec)"

# A replay from a pipe and from /dev/stdin gives the screens the file gives.
{
    printf 'vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\n1\nA\nEnter\n1\n1\n6\n6\n2\nx\n5\n'
} >game.rec
run "$vimba" --replay game.rec --dump fromfile
[[ $status == 0 ]] || fail "dump of a file: status $status: $(cat err)"
status=0
"$vimba" --replay <(cat game.rec) --dump frompipe </dev/null 2>err || status=$?
[[ $status == 0 ]] || fail "dump of a pipe: status $status: $(cat err)"
status=0
"$vimba" --replay /dev/stdin --dump fromstdin <game.rec 2>err || status=$?
[[ $status == 0 ]] || fail "dump of /dev/stdin: status $status: $(cat err)"
diff -r fromfile frompipe >/dev/null || fail "the pipe's screens differ from the file's"
diff -r fromfile fromstdin >/dev/null || fail "the screens of /dev/stdin differ from the file's"
[[ $(ls fromfile | wc -l) == 11 ]] || fail "$(ls fromfile | wc -l) screens for 10 keys"
run "$vimba" --replay "$work" --dump dirdump
[[ $status == 2 && "$(cat err)" == "vimba: $work: Is a directory" ]] || fail "a directory: $status $(cat err)"

# 100,000 keys of mood and help screens that never end the game: the dump
# stops at its limit, every file written whole.
{
    printf 'vimba-recording 1 vimba 1.0.0\nclock 10:20:30.40\n1\nL\no\nn\ng\nEnter\n2\n1\n'
    awk 'BEGIN { for (i = 0; i < 16666; i++) print "t + - z ? Esc" }'
} >long.rec
run "$vimba" --replay long.rec --dump limited --dump-limit 40
[[ $status == 1 ]] || fail "a dump past its limit: status $status"
grep -q "stopped after 40 screens" err || fail "no word of the limit: $(cat err)"
[[ $(ls limited | wc -l) == 40 ]] || fail "$(ls limited | wc -l) screens written with a limit of 40"
[[ $(wc -c <limited/00039.txt) == $(wc -c <limited/00038.txt) ]] || fail "the last screen is not whole"

# --help and --version where stdout cannot be written: status 1, one line.
for program in "$vimba" "$selain" "$mainos"; do
    for option in --help --version; do
        for closed in '>&-' '>/dev/full'; do
            status=0
            eval '"$program" "$option" 2>err '"$closed" || status=$?
            [[ $status == 1 ]] || fail "$(basename "$program") $option $closed: status $status"
            [[ $(wc -l <err) == 1 ]] || fail "$(basename "$program") $option $closed: '$(cat err)'"
        done
    done
done

# Names with an OSC title sequence, a bell, a C1 CSI in UTF-8 and a lone
# 0x9B are quoted with none of those bytes left.
evil=$'/nonexistent/x/\e]0;PWNED\a\xc2\x9b\x9b'
check_quoted() {
    LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f\x9b]' err && fail "$1: controls in the error line: $(od -c err | head)"
    grep -q 'PWNED' err || fail "$1: the name is not quoted: $(cat err)"
}
run "$vimba" --replay "$evil"
check_quoted "vimba --replay"
touch file
run "$vimba" --replay game.rec --dump "file/$evil"
check_quoted "vimba --dump"
run "$vimba" --record "$evil"
[[ $status == 2 ]] || fail "vimba --record into a missing directory: status $status"
check_quoted "vimba --record"
run "$vimba" "$evil"
check_quoted "vimba's unknown argument"
run "$selain" -"$evil"
check_quoted "selain's unknown argument"
run "$mainos" "$evil"
check_quoted "mainos's unknown argument"
run "$mainos" --clock "$evil"
check_quoted "mainos --clock"

echo "command lines: ok"
