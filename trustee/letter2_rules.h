#pragma once

#include <QString>

// How the letter launcher runs a program id, as the catalogue describes it: through the report centre,
// in the generic list over the program's list parameters, or as the form class "Tfrm_" + id.
enum class TLetterProgramKind { Report, List, Form };

// The catalogue's row of a program with its list parameters ("select p.programid,p.isreport, r.key1id
// ..."); a program the catalogue does not define raises "No Program definition, Call Administrator!".
TLetterProgramKind letter_program_kind(const QString &programId);

// The session user's rights for a program, fetched before it opens. No user code raises "User code is
// null !"; a rights string without any "Y" raises "User has no Security!" when the session's language is
// "E", else "您没有权限使用该模块,请与管理员联系 !". Otherwise the rights string and the function list
// become the session's PgmFunkey and PgmFunList, which the opened screen reads.
void check_letter_program_rights(const QString &programId);

// The program a launcher button runs: its component name, trimmed and upper-cased.
QString letter_program_of_button(const QString &componentName);
