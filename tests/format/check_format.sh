#!/usr/bin/env bash
# Every C++ file of the checkout has the layout of the tree's .clang-format. Lists the files that differ
# and fails; `clang-format -i <file>` gives a file the layout.
set -euo pipefail
root=${1:?usage: check_format.sh <checkout>}
cd "$root"
if ! command -v clang-format > /dev/null; then
    echo "clang-format is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
if [ -d .git ] || git rev-parse --git-dir > /dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# one run for all: it names each file that differs in its warnings
report=$(clang-format --style=file --dry-run "${files[@]}" 2>&1 || true)
mapfile -t differ < <(printf '%s\n' "$report" | grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' | cut -d: -f1 | sort -u)
if [ ${#differ[@]} -gt 0 ]; then
    echo "These files differ from the layout of .clang-format (clang-format -i gives it):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "${#files[@]} files have the tree's layout"
