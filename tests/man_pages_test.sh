#!/bin/bash
# The manual pages: the linter finds nothing, man renders each one without a
# warning, and each names the project's version.
#
# Usage: man_pages_test.sh VERSION PAGE...
set -euo pipefail

version=${1:?usage: $0 VERSION PAGE...}
shift
failed=0
for page in "$@"; do
    lint=$(mandoc -T lint -W warning "$page" 2>&1 || true)
    if [[ -n "$lint" ]]; then
        echo "FAIL: mandoc on $page:" >&2
        echo "$lint" >&2
        failed=1
    fi
    if command -v man >/dev/null 2>&1; then
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null || true)
        if [[ -n "$warnings" ]]; then
            echo "FAIL: man on $page:" >&2
            echo "$warnings" >&2
            failed=1
        fi
    fi
    grep -q "^\.TH .* \"vimba $version\" " "$page" || { echo "FAIL: $page does not name version $version" >&2; failed=1; }
done
[[ $failed == 0 ]] && echo "manual pages: ok"
exit $failed
