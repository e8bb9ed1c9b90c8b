#!/bin/sh
# Builds Kestrune Puzzle and starts it on its own data set.
set -e
cd "$(dirname "$0")"
. tools/setup.sh
kes_setup
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKES_TESTS=OFF -DKES_BENCH=OFF >/dev/null
cmake --build build -j"$(nproc)" --target kestrune
exec ./build/app/kestrune "$@"
