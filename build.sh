#!/usr/bin/env bash
# Builds the Windows deliverables (and the native libraries), then runs the demo.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup.sh
JOBS=${JOBS:-$(nproc)}

cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DTARVO_WERROR=ON
cmake --build build/mingw -j"$JOBS"

cmake -S . -B build/native -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_WERROR=ON
cmake --build build/native -j"$JOBS"

if [ -x tools/demo.sh ]; then
  tools/demo.sh build/mingw
fi
