#!/bin/bash
# cmake --install into a scratch prefix: exactly the three programs and their
# manual pages, nothing else, and the installed programs run.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
got=$(cd "$prefix" && find . -type f -o -type l | sort)
want=$(printf '%s\n' ./bin/mainos ./bin/selain ./bin/vimba \
    ./share/man/man1/selain.1 ./share/man/man6/mainos.6 ./share/man/man6/vimba.6)
if [[ "$got" != "$want" ]]; then
    echo "FAIL: installed files differ" >&2
    diff <(echo "$want") <(echo "$got") >&2 || true
    exit 1
fi
for program in vimba selain mainos; do
    [[ -x "$prefix/bin/$program" ]] || { echo "FAIL: $program is not executable" >&2; exit 1; }
done
# Without a terminal every program says so and ends with status 2.
for program in vimba selain mainos; do
    status=0
    "$prefix/bin/$program" </dev/null >/dev/null 2>&1 || status=$?
    [[ $status == 2 ]] || { echo "FAIL: installed $program ended with $status" >&2; exit 1; }
done
echo "install: ok"
