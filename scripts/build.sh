#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present). Optimised without debug information:
# debug information doubles the compile time and makes every test link slow; a developer who wants to
# step through the code configures a build dir of their own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
# Targets given as arguments are built alone (./scripts/build.sh wolan: the program without the tests
# and benchmarks); without arguments everything is built.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
targets=()
for t in "$@"; do
    targets+=(--target "$t")
done
cmake --build build -j "$(nproc)" "${targets[@]}"
