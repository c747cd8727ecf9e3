#!/usr/bin/env bash
# Creates the Firebird database file from the scripts of this folder, with embedded Firebird.
# usage: db/mkdb.sh [--force] [--no-demo] [--no-samples] [TARGET]   (default TARGET: build/bin/data/msvcr70.dll)
# An existing file is left alone unless --force is given. --no-demo leaves out the demo scripts (9xx:
# sample records and demo users); every other script makes what any database needs. --no-samples leaves
# out only the demo scripts of sample documents that post stock and ledgers (9xx_*_records.sql): the
# tests' and benchmarks' database is made without them, so that its stock and ledgers start empty.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
force=0
demo=1
samples=1
while [ $# -gt 0 ]; do
    case "$1" in
        --force) force=1; shift ;;
        --no-demo) demo=0; shift ;;
        --no-samples) samples=0; shift ;;
        *) break ;;
    esac
done
target=${1:-$here/../build/bin/data/msvcr70.dll}
# The engine's user for the embedded file; the password is only a formality in embedded mode.
dbuser=${WOLAN_DB_USER:-SYSDBA}
dbpass=${WOLAN_DB_PASSWORD:-vodizired}

if [ -e "$target" ] && [ $force -eq 0 ]; then
    echo "mkdb: $target exists; use --force to replace it" >&2
    exit 1
fi
mkdir -p "$(dirname "$target")"
target=$(cd "$(dirname "$target")" && pwd)/$(basename "$target")
tmp="$target.new.$$"
rm -f "$tmp"
expanded="$tmp.expanded"
trap 'rm -rf "$tmp" "$tmp.sql" "$expanded"' EXIT
mkdir -p "$expanded"

# A script may take a template of templates/ in a comment block
#     /* @expand NAME
#     KEY value
#     @end */
# which stands for templates/NAME.sql with every @KEY@ replaced by its value, taken literally: what every
# document of a kind keeps in the database is written once. A value goes on over the lines after it that
# begin with a blank, joined by line breaks as they stand (their indentation is the text's). A key given
# without a value leaves out every line of the template that names it, with the lines indented deeper that
# follow it (the rest of its statement): a statement only some documents of the kind have.
expand() { # script -> the script to run
    local f=$1
    if ! grep -q '^/\* @expand ' "$f"; then
        echo "$f"
        return
    fi
    local out="$expanded/$(basename "$f")"
    awk -v templates="$here/templates" '
        function literal(text, from, to,    at, done) {
            done = ""
            while ((at = index(text, from)) > 0) {
                done = done substr(text, 1, at - 1) to
                text = substr(text, at + length(from))
            }
            return done text
        }
        /^\/\* @expand [a-z_]+$/ { name = $3; n = 0; inside = 1; next }
        inside && $0 == "@end */" {
            inside = 0
            file = templates "/" name ".sql"
            if ((getline line < file) <= 0) { print "mkdb: no template " file > "/dev/stderr"; exit 1 }
            dropped = -1
            do {
                match(line, /^ */)
                if (dropped >= 0 && RLENGTH > dropped)
                    continue
                dropped = -1
                for (i = 1; i <= n; i++) {
                    if (vals[i] == "" && index(line, "@" keys[i] "@") > 0)
                        dropped = RLENGTH
                    line = literal(line, "@" keys[i] "@", vals[i])
                }
                if (line ~ /@[A-Z_]+@/) { print "mkdb: " FILENAME " leaves " line > "/dev/stderr"; exit 1 }
                if (dropped < 0)
                    print line
            } while ((getline line < file) > 0)
            close(file)
            next
        }
        inside && n > 0 && /^[ \t]/ {
            vals[n] = vals[n] "\n" $0
            next
        }
        inside {
            key = $1; value = $0
            if (!sub(/^[A-Z_]+[ \t]+/, "", value))
                value = ""
            keys[++n] = key; vals[n] = value
            next
        }
        { print }
    ' "$f" > "$out" || { echo "mkdb: expanding $f failed" >&2; exit 1; }
    echo "$out"
}

{
    echo "SET SQL DIALECT 3;"
    echo "SET NAMES UTF8;"
    echo "CREATE DATABASE '$tmp' USER '$dbuser' PASSWORD '$dbpass' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;"
    for f in "$here"/[0-9][0-9][0-9]_*.sql; do
        [ -e "$f" ] || continue
        case "$(basename "$f")" in 9[0-9][0-9]_*) [ $demo -eq 1 ] || continue ;; esac
        case "$(basename "$f")" in 9[0-9][0-9]_*_records.sql) [ $samples -eq 1 ] || continue ;; esac
        run=$(expand "$f")
        echo "INPUT '$run';"
        echo "COMMIT;"
    done
} > "$tmp.sql"

# -b stops at the first failing statement so that a broken script never yields a half-made database.
if ! isql-fb -q -b -ch UTF8 -i "$tmp.sql" > "$tmp.log" 2>&1 || grep -q -E '^(Statement failed|SQLSTATE|Dynamic SQL Error)' "$tmp.log"; then
    cat "$tmp.log" >&2
    rm -f "$tmp.log"
    echo "mkdb: creating the database failed" >&2
    exit 1
fi
rm -f "$tmp.log"
mv -f "$tmp" "$target"
echo "mkdb: created $target"
