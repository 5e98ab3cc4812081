#!/usr/bin/env bash
# Runs every test: native unit tests (RelWithDebInfo and Release), the same
# under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded tests
# under ThreadSanitizer, the Windows build's tests under Wine, and a bounded
# libFuzzer run of every reader of outside data (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
export WINEDEBUG=-all

stage() { echo; echo "=== $* ==="; }

stage "native build and unit tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_WERROR=ON
cmake --build build/native -j"$JOBS"
# The curve display's compared pictures go to build/native/artifacts/curves.
TARVO_CURVE_PICTURES=../artifacts/curves ctest --test-dir build/native -j"$JOBS" --output-on-failure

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

stage "libFuzzer: every reader of outside data"
# Each target runs for FUZZ_SECONDS (default 30) from seeds made of the
# plug-in's presets and files, then a leak pass over its corpus; a long run
# of the fuzz stage alone is "FUZZ_SECONDS=600 tools/fuzz.sh".
if grep -qw avx /proc/cpuinfo; then
  tools/fuzz.sh
else
  echo "skipped: this processor has no AVX"
fi

echo
echo "all test stages passed"
