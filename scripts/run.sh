#!/usr/bin/env bash
# Installs what is needed, builds the program alone (the tests and benchmarks are built by
# ./scripts/test.sh), creates the demo database when there is none, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh wolan
[ -e build/bin/data/msvcr70.dll ] || ./db/mkdb.sh build/bin/data/msvcr70.dll
exec ./build/bin/wolan "$@"
