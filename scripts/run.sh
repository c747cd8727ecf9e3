#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo database when there is none, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
[ -e build/bin/data/msvcr70.dll ] || ./db/mkdb.sh build/bin/data/msvcr70.dll
exec ./build/bin/wolan "$@"
