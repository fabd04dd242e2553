#!/bin/bash
# Every program takes -h, --help, -V and --version: status 0, the help on
# stdout naming the program, the version line "PROGRAM VERSION".
#
# Usage: help_and_version_test.sh VERSION PROGRAM...
set -euo pipefail

version=${1:?usage: $0 VERSION PROGRAM...}
shift
fail() { echo "FAIL: $*" >&2; exit 1; }
for program in "$@"; do
    name=$(basename "$program")
    for option in -h --help; do
        out=$("$program" "$option" </dev/null) || fail "$name $option: status $?"
        [[ "$out" == *"$name"* ]] || fail "$name $option says: $out"
    done
    for option in -V --version; do
        out=$("$program" "$option" </dev/null) || fail "$name $option: status $?"
        [[ "$out" == "$name $version" ]] || fail "$name $option says: $out"
    done
done
echo "help and version: ok"
