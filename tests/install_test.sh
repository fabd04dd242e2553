#!/bin/bash
# cmake --install into a scratch prefix: exactly the three programs, their
# manual pages (compressed, and the same text as the sources), the copyright
# and the changelog, nothing else, and the installed programs run. With
# --server (a build with the server) also the server, its page and the
# terminal client with their manual pages, and the installed server finds
# the installed game and page.
#
# Usage: install_test.sh BUILD_DIR [--server]
set -euo pipefail

build=$(realpath "${1:?usage: $0 BUILD_DIR [--server]}")
server=${2:-}
prefix=$(mktemp -d)
server_pid=
trap '[[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null; rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
got=$(cd "$prefix" && find . -path ./share/vimba/web -prune -o \( -type f -o -type l \) -print | sort)
want=(./bin/mainos ./bin/selain ./bin/vimba
    ./share/doc/vimba/changelog.gz ./share/doc/vimba/copyright
    ./share/man/man1/selain.1.gz ./share/man/man6/mainos.6.gz ./share/man/man6/vimba.6.gz)
pages=(man1/selain.1 man6/vimba.6 man6/mainos.6)
if [[ "$server" == --server ]]; then
    want+=(./bin/vimba-client ./bin/vimba-server
        ./share/man/man6/vimba-client.6.gz ./share/man/man6/vimba-server.6.gz)
    pages+=(man6/vimba-server.6 man6/vimba-client.6)
fi
want=$(printf '%s\n' "${want[@]}" | sort)
if [[ "$got" != "$want" ]]; then
    echo "FAIL: installed files differ" >&2
    diff <(echo "$want") <(echo "$got") >&2 || true
    exit 1
fi
for page in "${pages[@]}"; do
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
if [[ "$server" == --server ]]; then
    for program in vimba-server vimba-client; do
        [[ "$("$prefix/bin/$program" --version)" == "$program "* ]] || { echo "FAIL: $program --version" >&2; exit 1; }
    done
    [[ -f "$prefix/share/vimba/web/index.html" ]] || { echo "FAIL: the page is not installed" >&2; exit 1; }
    # The installed server, on a free loopback port, finds its game and page.
    "$prefix/bin/vimba-server" --listen 127.0.0.1:0 --data "$prefix/data" 2>"$prefix/said" &
    server_pid=$!
    for _ in $(seq 300); do
        grep -q "listening on" "$prefix/said" && break
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    grep -q "listening on" "$prefix/said" || { echo "FAIL: the installed server: $(cat "$prefix/said")" >&2; exit 1; }
    grep -q "cannot resume" "$prefix/said" && { echo "FAIL: the installed server's game: $(cat "$prefix/said")" >&2; exit 1; }
    port=$(sed -n 's|.*listening on http://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$prefix/said")
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
    answer=$(head -1 <&3)
    exec 3<&-
    [[ "$answer" == *" 200 "* ]] || { echo "FAIL: the installed server's page: $answer" >&2; exit 1; }
    kill "$server_pid"
    wait "$server_pid" || true
    server_pid=
fi
echo "install: ok"
