#!/usr/bin/env bash
# The test database every test copies: the program's database without samples, written without waiting
# for the disk at each commit. The copies live for one test and are thrown away, so the synchronous writes
# a clerk's database keeps would only make the suite wait on the disk.
set -euo pipefail
src=${1:?the checkout}
target=${2:?the template file}
"$src/db/mkdb.sh" --force --no-samples "$target"
gfix -user SYSDBA -write async "$target"
