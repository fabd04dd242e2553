#!/bin/bash
# cmake --install into a scratch prefix: exactly the three programs, their
# manual pages (compressed, and the same text as the sources), the copyright
# and the changelog, nothing else, and the installed programs run.
#
# Usage: install_test.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR}")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
got=$(cd "$prefix" && find . -type f -o -type l | sort)
want=$(printf '%s\n' ./bin/mainos ./bin/selain ./bin/vimba \
    ./share/doc/vimba/changelog.gz ./share/doc/vimba/copyright \
    ./share/man/man1/selain.1.gz ./share/man/man6/mainos.6.gz ./share/man/man6/vimba.6.gz)
if [[ "$got" != "$want" ]]; then
    echo "FAIL: installed files differ" >&2
    diff <(echo "$want") <(echo "$got") >&2 || true
    exit 1
fi
for page in man1/selain.1 man6/vimba.6 man6/mainos.6; do
    cmp -s <(gzip -dc "$prefix/share/man/$page.gz") "$(dirname "$0")/../man/$(basename "$page")" ||
        { echo "FAIL: $page.gz is not the manual page" >&2; exit 1; }
done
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
