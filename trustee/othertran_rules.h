#pragma once

#include "dataaccess/document/document_definition.h"
#include "trustee/jobcase_rules.h"

#include <QString>
#include <QStringList>

class TDocumentSession;

// Other-transaction vouchers: money paid out of, or credited to, the estates of trustee cases in one
// transaction type, one line per case (OTHERTRANH, OTHERTRANL). The checks raise AppError with the
// clerk's message.

// The fifteen transaction types in list order.
const QStringList &othertran_types();
// The dividend types name whom each line pays: their lines need a pay-to entry.
bool othertran_needs_pay_to(const QString &type);
// The type whose description is picked from a fixed list instead of typed, and that list.
inline const QString kOtherTranMiscType = QStringLiteral("Actual Miscellaneous");
const QStringList &othertran_misc_descriptions();
bool othertran_description_is_list(const QString &type);

// What a case taken onto a line has available to pay out (BALAMT) and has received so far (ACCAMT).
struct TCaseBalance
{
    double Available = 0;
    double Accumulated = 0;
};
// The balance of a case for a voucher type. Every case is given 100 and 100 for every type for now: the
// case ledgers that would give the real figures are not kept yet.
TCaseBalance othertran_case_balance(const TJobCase &jobCase, const QString &type);

// An amount that rounds to 0.00 is refused ("Amount zero!").
void othertran_check_amount_not_zero(double amount);
// A payment (amount above 0) may not exceed what the case has available; a credit (below 0) may not take
// the case below what it has received. Compared in cents.
void othertran_check_balance(double amount, double available, double accumulated);
// A new line's case may not stand on another line of the voucher ("Error: Case No. is exist in detail !").
void othertran_check_case_not_listed(const QString &caseNo, const QStringList &otherCases);
// A line's payment number: "ST" followed by a key, the key's leading zeros dropped as far as the
// 15-character column needs; refused when the key's other digits do not fit.
QString othertran_payment_no(const QString &key);
// The description of a pay-to entry; refused when the entry is not in the pay-to list.
QString othertran_pay_to_description(const QString &payToId);

// The pay-to list the line's lookup offers.
QString othertran_pay_to_list_sql();
// The prefix of the voucher numbers.
QString othertran_prefix_sql();

// The keys under which a session remembers what the screen proposes: the amount of the last kept line.
inline const QString kLastLineAmount = QStringLiteral("LastLineAmount");

// Writes the case (or empties it when none was found) and its balance into the open line.
void othertran_take_case(TDocumentSession &s, const TJobCase &jobCase);

// The voucher on the tables othertranh and othertranl, numbered TRANNO at its first save.
const TDocumentDefinition &othertran_document();
