#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs each of them.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
cmake --build build/bench -j"$JOBS"
found=0
for b in build/bench/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  echo "=== $(basename "$b") ==="
  "$b" "$@"
done
[ "$found" = 1 ] || echo "no benchmarks built"
