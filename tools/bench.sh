#!/bin/sh
# Builds the benchmarks in release mode and runs them (headless).
set -e
cd "$(dirname "$0")/.."
. tools/setup.sh
kes_setup
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKES_TESTS=OFF -DKES_BENCH=ON >/dev/null
cmake --build build-bench -j"$(nproc)"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for b in build-bench/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $b"
  "$b" "$@"
done
