#!/bin/bash
# ./play in a copy of the script beside a stand-in build: it says that it
# builds, shows the build tool's output on stderr, and hands every argument
# to the game untouched, naming itself for the line after the game; the
# game's output alone is on stdout.
#
# Usage: play_test.sh PATH_TO_PLAY
set -euo pipefail

play=$(realpath "${1:?usage: $0 PATH_TO_PLAY}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/scripts" "$work/build/release/game"
cp "$play" "$work/play"
printf '#!/bin/bash\nexit 0\n' >"$work/scripts/ensure-deps"
printf '#!/bin/bash\necho "[1/2] Building CXX object $*"\necho "[2/2] Linking vimba"\n' >"$work/scripts/build"
printf '#!/bin/bash\necho "command:$VIMBA_COMMAND" >&2\nfor a in "$@"; do echo "arg:$a"; done\n' >"$work/build/release/game/vimba"
chmod +x "$work/scripts/"* "$work/build/release/game/vimba"

(cd / && "$work/play" --help "--clock=10:20:30" "two words" "") >"$work/out" 2>"$work/err"
[[ "$(cat "$work/out")" == $'arg:--help\narg:--clock=10:20:30\narg:two words\narg:' ]] ||
    fail "arguments: $(cat "$work/out")"
grep -q "^play: building" "$work/err" || fail "no word of the build: $(cat "$work/err")"
grep -q "^\[2/2\] Linking vimba" "$work/err" || fail "the build's progress is hidden: $(cat "$work/err")"
grep -qx "command:$work/play" "$work/err" || fail "the game does not know it runs through ./play: $(cat "$work/err")"
echo "play: ok"
