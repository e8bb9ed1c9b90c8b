#!/bin/sh
# Builds every test under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them; then runs the fuzz targets over their corpora (and fuzzes each
# for a bounded time when CI is set). Exits non-zero on any failure.
set -e
cd "$(dirname "$0")"
. tools/setup.sh
kes_setup
# Several people build on one machine: 8 jobs at most unless asked.
jobs=${KES_JOBS:-$(nproc)}
[ -n "$KES_JOBS" ] || [ "$jobs" -le 8 ] || jobs=8

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DKES_SANITIZE=ON -DKES_TESTS=ON -DKES_BENCH=ON >/dev/null
cmake --build build-test -j"$jobs"
(cd build-test && ctest --output-on-failure -j"$jobs")

if ls tests/fuzz/*.cpp >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKES_FUZZ=ON \
    -DKES_TESTS=ON -DKES_BENCH=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs"
  (cd build-fuzz && ctest --output-on-failure -j"$jobs")
fi
echo "test.sh: all tests passed"
