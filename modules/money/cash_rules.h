#pragma once

#include "dataaccess/document/document_definition.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TdbOClientDataset;

// The cash accounts, free of windows: the cash screen's checks, statements and document definition, the
// balances of the accounts the payables and receivables pay from and into, and what every money document
// shares. Every check raises AppError with the message the clerk sees.
//
// The database keeps every balance: an account's AMOUNT and a movement's BALAMT, a payable's or
// receivable's PAIDAMT. The screens show what those figures will be once the window is stored, but a
// save never sends them (TFiguresNotSent); the checks here are the first, friendlier refusal, the
// database's triggers the last word.

// --- cash accounts ---

// The cash screen opens only for a user with the amounts right (position 12).
void cash_check_rights(const QString &rights);
// Line OK of a movement: the date and who handled it.
void cash_check_line(const QDate &bookDate, const QDate &today, const QString &handler);
// The balance after a new movement of amount on balance; refused below zero, naming the most negative
// amount the balance allows.
double cash_balance_after(double balance, double amount);
// The save's checks of the account, in their order (the unique number is asked of the database after).
void cash_check_header(const QDate &openDate, const QDate &today, const QString &accNo, const QString &keeper,
                       double balance);
// The query that finds another account with the number accNo.
QString cash_account_exists_sql(const QString &keyNo, const QString &accNo);
// The cash account on the tables cashh and cashl: no number, no party, no line key of its own.
const TDocumentDefinition &cash_document();

// --- balances of the cash accounts ---

// The pending totals of the cash accounts touched by the lines of one window, as numbers, in the order the
// accounts came. Payables: the payments added and not yet stored; receivables: the stored receipts deleted.
class TAccountTally
{
public:
    double Sum(const QString &account) const; // 0 for an account not listed
    // The account's total becomes total (a new account goes to the end).
    void Record(const QString &account, double total);
    // Lowers the account's total by amount; a rest at or below the tolerance removes the account.
    void Lower(const QString &account, double amount);
    void Clear();
    bool IsEmpty() const { return m_accounts.isEmpty(); }
    const QStringList &Accounts() const { return m_accounts; }
    const QList<double> &Totals() const { return m_totals; }

private:
    QStringList m_accounts;
    QList<double> m_totals;
};

// The balance of a cash account.
using TAccountBalance = std::function<double(const QString &account)>;
QString account_balance_sql(const QString &account);
// The balance as the database holds it now; 0 for an unknown account.
double database_account_balance(const QString &account);
// The balances of every account of the tally read in one request (0 for an account the database does not
// know); the query, empty for an empty tally.
QString accounts_balance_sql(const TAccountTally &tally);
TAccountBalance database_account_balances(const TAccountTally &tally);

// Marks fields of a dataset as the database's while it lives (a save), so that no statement sends them:
// an insert sends 0, an update leaves them out. The dataset's own marks come back afterwards.
class TFiguresNotSent
{
public:
    TFiguresNotSent(TdbOClientDataset &dataset, const QStringList &fields);
    ~TFiguresNotSent();
    TFiguresNotSent(const TFiguresNotSent &) = delete;
    TFiguresNotSent &operator=(const TFiguresNotSent &) = delete;

private:
    TdbOClientDataset &m_dataset;
    QString m_before;
};

// The cash account's balance and its movements' balances.
inline const QStringList kCashHeaderFigures{QStringLiteral("AMOUNT")};
inline const QStringList kCashLineFigures{QStringLiteral("BALAMT")};

// --- shared by the money documents ---

// A date missing or further back than the money documents take: a typing error.
bool money_date_too_old(const QDate &date, const QDate &today);
// The date part of a date field of ds.
QDate money_field_date(const TdbOClientDataset &ds, const QString &field);
// True when sql selects a row, asked with a query of its own dataset: the caller may be walking one of the
// shared query datasets.
bool money_query_finds_row(const QString &sql);
