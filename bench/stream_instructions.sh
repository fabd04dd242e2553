#!/usr/bin/env bash
# The instructions the viewer and the minimal C viewer run for the same job:
# a 10 MB text file streamed on a pseudo-terminal to its end, every page
# answered in ping-pong (page_keys.py), each program under callgrind.
#
# Usage: bench/stream_instructions.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v valgrind >/dev/null 2>&1 || ! command -v python3 >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind python3 >/dev/null
  else
    echo "needs valgrind and python3; run: sudo apt-get install -y valgrind python3" >&2
    exit 1
  fi
fi
scripts/build --tests release selain minimal_viewer >/dev/null
root=$PWD
bin=$root/build/release
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
python3 - <<'PY'
import random
random.seed(12)
words = ["kissa", "talo", "Makkara", "oli", "kerran", "ja", "metsässä", "Hirvi", "juoksee", "nopeasti", "kohti", "järveä"]
out = bytearray()
while len(out) < 10_000_000:
    out += random.choice(words).encode()
    out += b",\n" if random.randrange(9) == 0 else b" "
open("text.txt", "wb").write(out[:10_000_000])
PY
for side in selain minimal_viewer; do
  program=$bin/viewer/selain
  [ $side = minimal_viewer ] && program=$bin/bench/minimal_viewer
  python3 "$root/bench/page_keys.py" text.txt valgrind --tool=callgrind --callgrind-out-file=$side.out "$program" text.txt 2>/dev/null
  echo "$side: $(callgrind_annotate $side.out | grep 'PROGRAM TOTALS' | awk '{print $1}') instructions"
done
