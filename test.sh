#!/usr/bin/env bash
# Runs every test: native unit tests (RelWithDebInfo and Release), the same
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests
# under ThreadSanitizer, the Windows build's tests under Wine, and a bounded
# libFuzzer run of the state and preset readers.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
export WINEDEBUG=-all

stage() { echo; echo "=== $* ==="; }

stage "native build and unit tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_WERROR=ON
cmake --build build/native -j"$JOBS"
ctest --test-dir build/native -j"$JOBS" --output-on-failure

stage "native Release build and unit tests"
# The optimiser's own warnings differ between build types.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARVO_WERROR=ON
cmake --build build/release -j"$JOBS"
ctest --test-dir build/release -j"$JOBS" --output-on-failure

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTARVO_WERROR=ON -DTARVO_SANITIZE=address,undefined
cmake --build build/asan -j"$JOBS"
ctest --test-dir build/asan -j"$JOBS" --output-on-failure

stage "ThreadSanitizer (threaded tests)"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_WERROR=ON -DTARVO_SANITIZE=thread
cmake --build build/tsan -j"$JOBS"
ctest --test-dir build/tsan -j"$JOBS" --output-on-failure -R Threads --no-tests=ignore

stage "Windows build (MinGW-w64)"
cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DTARVO_WERROR=ON
cmake --build build/mingw -j"$JOBS"
if [ -f build/mingw/CTestTestfile.cmake ]; then
  ctest --test-dir build/mingw --output-on-failure --no-tests=ignore
fi

stage "libFuzzer: state, preset list and preset file readers"
# clang with AddressSanitizer and UndefinedBehaviorSanitizer; every target
# runs for a bounded time from seeds made of the factory presets. -mavx
# because clang ignores the GCC target pragma of the FFT's wide kernels.
if grep -qw avx /proc/cpuinfo; then
  CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_FUZZ=ON \
    -DTARVO_TESTS=OFF -DTARVO_WERROR=OFF -DTARVO_SANITIZE=address,undefined \
    -DCMAKE_CXX_FLAGS="-Wno-unknown-warning-option -mavx"
  fuzz_targets=(plugin_state presets program_file bank_file)
  cmake --build build/fuzz -j"$JOBS" --target tarvo_fuzz_seeds "${fuzz_targets[@]/#/fuzz_}"
  rm -rf build/fuzz/corpus
  build/fuzz/tests/fuzz/tarvo_fuzz_seeds build/fuzz/corpus
  for t in "${fuzz_targets[@]}"; do
    echo "--- fuzz_$t"
    (cd build/fuzz && "tests/fuzz/fuzz_$t" -max_total_time="${FUZZ_SECONDS:-30}" -timeout=30 \
      -rss_limit_mb=2048 -print_final_stats=1 "corpus/$t" 2>&1 | { grep -v -E '^#[0-9]+.*(NEW|REDUCE|pulse)' || true; })
  done
else
  echo "skipped: this processor has no AVX"
fi

echo
echo "all test stages passed"
