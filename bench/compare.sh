#!/usr/bin/env bash
# Before and after in one run: builds another commit (default: main) in a
# scratch directory with this tree's benchmark sources, then runs each
# benchmark of both builds in turn, so that both meet the same machine load.
#
# Usage: bench/compare.sh [COMMIT] [BENCHMARK...]
#   BENCHMARK: frame_size_bench, frame_bench, stream_bench (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
commit=${1:-main}
shift || true
benches=("$@")
[ ${#benches[@]} -eq 0 ] && benches=(frame_size_bench frame_bench stream_bench)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git archive "$commit" | tar -x -C "$scratch"
cp bench/*.cpp bench/*.c bench/*.hpp bench/CMakeLists.txt "$scratch/bench/"
# A writer without erases does not know the window's size.
sed -i '/setExactFit/d' "$scratch/bench/frame_size_bench.cpp"
targets=()
for b in "${benches[@]}"; do targets+=("$b"); done
(cd "$scratch" && nice scripts/build --tests release "${targets[@]}" >/dev/null)
nice scripts/build --tests release "${targets[@]}" >/dev/null

for b in "${benches[@]}"; do
    for side in before after; do
        dir=build/release/bench
        [ "$side" = before ] && dir="$scratch/build/release/bench"
        echo "== $b, $side ($([ "$side" = before ] && echo "$commit" || echo "this tree"))"
        nice "$dir/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true 2>/dev/null |
            grep -E "median|BM_FrameBytes" || true
    done
done
