#!/usr/bin/env bash
# Builds the benchmarks in a build folder of their own and runs them all, printing
# one table. Usage: scripts/bench.sh [name-filter]; TESSARO_BENCH_DIR picks the folder.
# The window-drawing benchmarks run under Xvfb with Mesa's GL when it is there (the
# offscreen platform's software renderer draws no shadows and is no fair measure).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESSARO_BENCH_DIR:-$root/build-bench}"
filter="${1:-}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARO_BUILD_BENCHMARKS=ON -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${TESSARO_BUILD_JOBS:-$(nproc)}" >&2

runner=()
if command -v xvfb-run >/dev/null; then
  runner=(xvfb-run -a -s "-screen 0 1280x1024x24")
else
  export QT_QPA_PLATFORM=offscreen
fi
export QT_QUICK_CONTROLS_STYLE=Material

rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
printf 'benchmark\tfigure\tvalue\tunit\tgoal\tresult\n' >"$rows"
while read -r name; do
  [ -n "$name" ] || continue
  [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
  echo "running $name ..." >&2
  # Each starts with the disk written back: the oversized download leaves a gigabyte
  # to write, and the writing slowed the drawing of the benchmark after it by a third.
  sync
  "${runner[@]}" "$build/bench/$name" | sed "s/^/$name\t/" >>"$rows"
done <"$build/bench/benchmarks.txt"
column -t -s $'\t' "$rows"
