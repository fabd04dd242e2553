#!/usr/bin/env bash
# The viewer's CPU time and rate for a 50 MB text file streamed on a
# pseudo-terminal to its end, every page answered in ping-pong
# (page_keys.py), beside the minimal C viewer's, in alternating rounds (the
# order turns each round); medians and ratios. A second viewer (another
# build's selain, as a before) joins the rounds when given.
#
# Usage: bench/stream_cpu.sh [ROUNDS] [OTHER_SELAIN]     (5 rounds)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
other=${2:-}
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
while len(out) < 50_000_000:
    out += random.choice(words).encode()
    out += b",\n" if random.randrange(9) == 0 else b" "
open("text.txt", "wb").write(out[:50_000_000])
PY
sides=(selain minimal_viewer)
[ -n "$other" ] && sides+=(other)
for round in $(seq "$rounds"); do
  for turn in $(seq 0 $((${#sides[@]} - 1))); do
    side=${sides[$(((round + turn) % ${#sides[@]}))]}
    case $side in
      selain) program=$bin/viewer/selain ;;
      minimal_viewer) program=$bin/bench/minimal_viewer ;;
      other) program=$other ;;
    esac
    python3 "$root/bench/page_keys.py" text.txt "$program" text.txt 2>&1 >/dev/null |
      sed -n "s/.*cpu \([0-9.]*\) s stream \([0-9.]*\) s user \([0-9.]*\) s system \([0-9.]*\) s/$side \1 \2 \3 \4/p" >> runs.txt
  done
done
python3 - <<'PY'
import statistics
runs = {}
for line in open("runs.txt"):
    side, *figures = line.split()
    runs.setdefault(side, []).append([float(f) for f in figures])
cpu, wall, user, system = ({s: statistics.median(f[i] for f in r) for s, r in runs.items()} for i in range(4))
print("| | CPU, s (user / system) | ratio to the C viewer | MB/s of wall time | ratio |")
print("|---|---:|---:|---:|---:|")
for s in runs:
    print(f"| {s} | {cpu[s]:.3f} ({user[s]:.3f} / {system[s]:.3f}) | {cpu[s] / cpu['minimal_viewer']:.2f} | "
          f"{50 / wall[s]:.1f} | {wall['minimal_viewer'] / wall[s]:.2f} |")
PY
