#!/usr/bin/env bash
# Installs what is needed, builds the program alone (the tests and benchmarks are built by
# ./scripts/test.sh), creates the demo database and the workstation's settings when there are none, and
# starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh wolan
[ -e build/bin/data/msvcr70.dll ] || ./db/mkdb.sh build/bin/data/msvcr70.dll
# The workstation's settings (qxclientinfo.ini beside the program): a demo workstation gets the demo
# company's name, which the login form shows; every other setting keeps its default until set here.
ini=build/bin/qxclientinfo.ini
[ -e "$ini" ] || printf '[SYS]\r\nCUSTNAME=沃岚演示贸易有限公司\r\n' > "$ini"
exec ./build/bin/wolan "$@"
