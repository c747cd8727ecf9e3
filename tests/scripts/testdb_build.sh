#!/usr/bin/env bash
# The test database every test copies: the program's database without samples, written without waiting
# for the disk at each commit. The copies live for one test and are thrown away, so the synchronous writes
# a clerk's database keeps would only make the suite wait on the disk.
# The demo users' passwords (each his id) are hashed anew at the password library's least cost, as the
# tests' own users are: the cost is written in each hash and the server checks it by the same routine, but
# a test's login does not spend the quarter of a second a real one does on purpose.
set -euo pipefail
src=${1:?the checkout}
target=${2:?the template file}
"$src/db/mkdb.sh" --force --no-samples "$target"
isql-fb -q -b -user SYSDBA "$target" <<'SQL'
UPDATE RV_USRPWD SET USERPASSWORD = '$argon2id$v=19$m=8,t=1,p=1$3hxnXq37S0ltMMOO+S81Dg$ETwNSG7I58zGWfzRPg+LooZuINdUiHfU16/IkuGCt6c' WHERE USERID = 'SUPERVISOR';
UPDATE RV_USRPWD SET USERPASSWORD = '$argon2id$v=19$m=8,t=1,p=1$3zu+MS2SLLMAFgtwi3YKjw$yF5klK1CGLlyJhdAEqPgncl1R6itlcGu7ntyC5xwQLU' WHERE USERID = 'ADMIN';
UPDATE RV_USRPWD SET USERPASSWORD = '$argon2id$v=19$m=8,t=1,p=1$XyyXF1E8WHXI1hMwWgCbcg$xaZdsFxg7TstwOA+O68Sk3djNBT62YOIjlIcOeI0xFY' WHERE USERID = 'WANG';
COMMIT;
SQL
gfix -user SYSDBA -write async "$target"
