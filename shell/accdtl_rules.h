#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TdbOClientDataset;

// The rules of the chart-of-accounts screen that need no window: the statements that bring an account's
// analysis codes to the listed ones.

// The statements, sent together in one request, that leave exactly the codes listed for the account:
// codes no longer listed are removed, listed codes not stored yet are added with userCode as their
// first and last staff, and stored codes that stay keep their rows as they are (who added them first).
QStringList analysis_code_statements(const QString &accountNo, const QStringList &codes,
                                     const QString &userCode);

// The code of a list line "code;description".
QString analysis_code_of_line(const QString &line);

// The analysis codes stored for the account as list lines "code;description", in code order; a code
// without its row in the code table is not listed.
QStringList account_analysis_lines(const QString &accountNo);

// The description of an analysis code; nothing when the code table has no such code.
std::optional<QString> analysis_code_description(const QString &code);

// Opens the analysis-code dataset on the codes in service (status "O"), those an account may be given.
void open_analysis_codes_in_use(TdbOClientDataset &codes);

// The conditions on ACCM of the account searches: the accounts in service, and those of them that may be a
// parent (group accounts, level "G").
QString accounts_in_service_condition();
QString parent_accounts_condition();
