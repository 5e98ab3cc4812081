#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each one from seeds made of the plug-in's own presets and files.
#
#   tools/fuzz.sh                      every target for FUZZ_SECONDS (default 30) each
#   FUZZ_SECONDS=600 tools/fuzz.sh     a long run
#   tools/fuzz.sh vst2_chunk presets   only these targets
#   FUZZ_PARALLEL=3 tools/fuzz.sh      three targets at a time
#
# The corpora stay in build/fuzz/corpus/<target> between runs (the seeds are
# written again every time). Every run is followed by a leak pass over its
# corpus: the fuzzing itself runs without leak checks, which would otherwise
# cost more than the inputs. Logs go to build/fuzz/logs/<target>.log; the
# summary lists executions and executions per second per target.
# -mavx because clang ignores the GCC target pragma of the FFT's wide kernels.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-30}
PARALLEL=${FUZZ_PARALLEL:-1}
ALL=(curve_section plugin_state presets program_file bank_file band_list vst2_chunk vst3_state param_text)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${ALL[@]}"); fi

CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_FUZZ=ON \
  -DTARVO_TESTS=OFF -DTARVO_WERROR=OFF -DTARVO_SANITIZE=address,undefined \
  -DCMAKE_CXX_FLAGS="-Wno-unknown-warning-option -mavx" > /dev/null
cmake --build build/fuzz -j"$JOBS" --target tarvo_fuzz_seeds "${targets[@]/#/fuzz_}"
build/fuzz/tests/fuzz/tarvo_fuzz_seeds build/fuzz/corpus
mkdir -p build/fuzz/logs

run_one() {
  local t=$1 log=build/fuzz/logs/$1.log
  mkdir -p "build/fuzz/corpus/$t"
  (cd build/fuzz && "tests/fuzz/fuzz_$t" -max_total_time="$SECONDS_PER_TARGET" -max_len=4096 -timeout=30 \
    -rss_limit_mb=2048 -detect_leaks=0 -print_final_stats=1 -dict=../../tests/fuzz/fxp_fxb.dict \
    "corpus/$t") > "$log" 2>&1 || { echo "fuzz_$t FAILED (see $log)"; tail -40 "$log"; return 1; }
  (cd build/fuzz && "tests/fuzz/fuzz_$t" -runs=0 -detect_leaks=1 -max_len=4096 "corpus/$t") >> "$log" 2>&1 ||
    { echo "fuzz_$t leak pass FAILED (see $log)"; tail -40 "$log"; return 1; }
  local execs rate
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | head -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | head -1)
  printf '%-16s %10s executions %8s exec/s  corpus %s files\n' "fuzz_$t" "$execs" "$rate" \
    "$(find "build/fuzz/corpus/$t" -type f | wc -l)"
}

failed=0
pids=()
for t in "${targets[@]}"; do
  if [ "$PARALLEL" -le 1 ]; then
    run_one "$t" || failed=1
  else
    run_one "$t" &
    pids+=($!)
    if [ ${#pids[@]} -ge "$PARALLEL" ]; then
      wait "${pids[0]}" || failed=1
      pids=("${pids[@]:1}")
    fi
  fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
exit $failed
