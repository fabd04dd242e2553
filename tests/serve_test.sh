#!/bin/bash
# ./serve in a copy of the script beside a stand-in build: it says that it
# builds, shows the build tool's output on stderr, puts vimba-client into
# ~/.local/bin (runnable from there) and hands every argument to the server.
#
# Usage: serve_test.sh PATH_TO_SERVE
set -euo pipefail

serve=$(realpath "${1:?usage: $0 PATH_TO_SERVE}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/tree/scripts" "$work/tree/build/release/server" "$work/home"
cp "$serve" "$work/tree/serve"
printf '#!/bin/bash\nexit 0\n' >"$work/tree/scripts/ensure-deps"
printf '#!/bin/bash\necho "[1/2] Building CXX object $*"\necho "[2/2] Linking vimba-client"\n' >"$work/tree/scripts/build"
printf '#!/bin/bash\nfor a in "$@"; do echo "arg:$a"; done\n' >"$work/tree/build/release/server/vimba-server"
printf '#!/bin/bash\necho "client $*"\n' >"$work/tree/build/release/server/vimba-client"
chmod +x "$work/tree/scripts/"* "$work/tree/build/release/server/"*

(cd / && HOME="$work/home" XDG_BIN_HOME= "$work/tree/serve" --listen 127.0.0.1:9000 "two words") \
    >"$work/out" 2>"$work/err" || fail "serve: status $?: $(cat "$work/err")"
[[ "$(cat "$work/out")" == $'arg:--data\narg:vimba-data\narg:--listen\narg:127.0.0.1:9000\narg:two words' ]] ||
    fail "arguments: $(cat "$work/out")"
grep -q "^serve: building" "$work/err" || fail "no word of the build: $(cat "$work/err")"
grep -q "^\[2/2\] Linking vimba-client" "$work/err" || fail "the build's progress is hidden: $(cat "$work/err")"
grep -q "vimba-client" <(grep "Building" "$work/err") || fail "vimba-client is not built: $(cat "$work/err")"
[[ "$("$work/home/.local/bin/vimba-client" --help)" == "client --help" ]] || fail "vimba-client is not runnable"
grep -q "not on PATH" "$work/err" || fail "no word of PATH: $(cat "$work/err")"
echo "serve: ok"
