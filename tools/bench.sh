#!/bin/sh
# Builds the benchmarks in release mode and runs them (headless), then prints
# the rows every program gave for its measures as one table: ours, the peer
# or the limit, the ratio and the goal. Arguments go to every program.
set -e
cd "$(dirname "$0")/.."
. tools/setup.sh
kes_setup
# Other builds share the machine.
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKES_TESTS=OFF -DKES_BENCH=ON >/dev/null
cmake --build build-bench -j"$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@" | tee -a "$rows"
done
echo
echo "== summary (medians)"
echo "| measure | ours | peer or limit | ratio | goal | |"
echo "|---|---|---|---|---|---|"
grep '^| ' "$rows" || echo "(no rows)"
