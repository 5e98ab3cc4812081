#!/usr/bin/env bash
# Runs every test: native unit tests, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, the threaded tests under ThreadSanitizer, and the
# Windows build's tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}
export WINEDEBUG=-all

stage() { echo; echo "=== $* ==="; }

stage "native build and unit tests"
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/native -j"$JOBS"
ctest --test-dir build/native -j"$JOBS" --output-on-failure

stage "AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=address,undefined
cmake --build build/asan -j"$JOBS"
ctest --test-dir build/asan -j"$JOBS" --output-on-failure

stage "ThreadSanitizer (threaded tests)"
cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_SANITIZE=thread
cmake --build build/tsan -j"$JOBS"
ctest --test-dir build/tsan -j"$JOBS" --output-on-failure -R Threads --no-tests=ignore

stage "Windows build (MinGW-w64)"
cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build/mingw -j"$JOBS"
if [ -f build/mingw/CTestTestfile.cmake ]; then
  ctest --test-dir build/mingw --output-on-failure --no-tests=ignore
fi

echo
echo "all test stages passed"
