#!/usr/bin/env bash
# Builds the benchmarks in release mode, runs each of them and ends with one
# summary table. Every program measures CPU time, repeats each benchmark (9
# times, in random interleaved order, so that ours and the reference share the
# machine's mood) and keeps the medians; extra arguments go to every program.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DTARVO_WERROR=ON -DTARVO_TESTS=OFF -DTARVO_BENCH=ON
cmake --build build/bench -j"$JOBS"
results=build/bench/results
rm -rf "$results"
mkdir -p "$results"
found=0
for b in build/bench/bench/*_bench; do
  [ -x "$b" ] || continue
  found=1
  name=$(basename "$b")
  echo "=== $name ==="
  "$b" --benchmark_out="$results/$name.json" --benchmark_out_format=json "$@"
done
[ "$found" = 1 ] || { echo "no benchmarks built"; exit 0; }

# What we ship: when the Windows build exists (./build.sh), the test host
# times a render through each deliverable under Wine.
wine=${WINE:-/usr/lib/wine/wine64}
testhost=build/mingw/tools/testhost/testhost.exe
if [ -x "$wine" ] && [ -f "$testhost" ] && [ -f build/mingw/wineprefix/system.reg ]; then
  for plugin in build/mingw/plugin/vst3/Tarvo.vst3 build/mingw/vst2/Tarvo.dll; do
    [ -e "$plugin" ] || continue
    echo "=== render --time $(basename "$plugin") under Wine ==="
    WINEPREFIX=$PWD/build/mingw/wineprefix WINEDEBUG=-all "$wine" "$testhost" render "$PWD/$plugin" \
      "$PWD/$results/render.wav" --time | tee "$results/wine_$(basename "$plugin").txt"
  done
else
  echo "(no Windows build with its Wine prefix: run ./build.sh to time the deliverables under Wine)"
fi
python3 bench/summary.py "$results"
