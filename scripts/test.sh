#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test; fails when a test fails. Prints the time each
# phase took, so CI time can be followed per phase.
set -euo pipefail
cd "$(dirname "$0")/.."
phase_start=$SECONDS
phase() { # name: ends the running phase, printing its time
    echo "== CI phase $1: $((SECONDS - phase_start)) s"
    phase_start=$SECONDS
}
./scripts/install-deps.sh
phase install
./scripts/build.sh
phase build
# The benchmarks are run by hand, but they are compiled here so that a change cannot break them unseen.
cmake --build build --target benchmarks -j "$(nproc)"
phase benchmarks
cd build
rc=0
# A test spends part of its time waiting (connect pauses, lock time-outs, the disk), so one and a half tests
# a core keep the cores busy.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(( $(nproc) * 3 / 2 ))" || rc=$?
phase tests
exit $rc
