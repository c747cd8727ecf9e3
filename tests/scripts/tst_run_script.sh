#!/usr/bin/env bash
# ./scripts/run.sh builds the program alone and then starts it: run in a copy of the scripts with
# cmake, the package install, the database script and the program replaced by recorders, it must ask
# cmake for the target wolan only, and start the program with the arguments it was given.
set -euo pipefail
src=${1:?the checkout}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/scripts" "$tmp/db" "$tmp/build/bin" "$tmp/fake"
cp "$src/scripts/run.sh" "$src/scripts/build.sh" "$tmp/scripts/"
log="$tmp/log"
printf '#!/bin/sh\necho install >> "%s"\n' "$log" > "$tmp/scripts/install-deps.sh"
printf '#!/bin/sh\necho "mkdb $*" >> "%s"\nmkdir -p "$(dirname "$1")"; : > "$1"\n' "$log" > "$tmp/db/mkdb.sh"
printf '#!/bin/sh\necho "wolan $*" >> "%s"\n' "$log" > "$tmp/build/bin/wolan"
printf '#!/bin/sh\necho "cmake $*" >> "%s"\n' "$log" > "$tmp/fake/cmake"
: > "$tmp/build/build.ninja"
chmod +x "$tmp/scripts/"*.sh "$tmp/db/mkdb.sh" "$tmp/build/bin/wolan" "$tmp/fake/cmake"

PATH="$tmp/fake:$PATH" bash "$tmp/scripts/run.sh" --demo-arg
cat "$log"
fail() { echo "FAIL: $*"; exit 1; }
builds=$(grep '^cmake --build' "$log") || fail "run.sh built nothing"
[ "$(grep -c '^cmake --build' "$log")" -eq 1 ] || fail "run.sh built more than once"
echo "$builds" | grep -q -- '--target wolan$' || fail "run.sh builds more than the program: $builds"
grep -q '^mkdb build/bin/data/msvcr70.dll$' "$log" || fail "no demo database made"
[ "$(tail -n 1 "$log")" = "wolan --demo-arg" ] || fail "the program was not started last, with its arguments"

# A second run finds the database and makes none; ./scripts/build.sh alone still builds everything.
: > "$log"
PATH="$tmp/fake:$PATH" bash "$tmp/scripts/run.sh"
grep -q '^mkdb' "$log" && fail "the database was made again"
: > "$log"
PATH="$tmp/fake:$PATH" bash "$tmp/scripts/build.sh"
grep -q -- '--target' "$log" && fail "build.sh without arguments builds only some targets"
echo "1 passed, 0 failed"
