#pragma once

#include "dataaccess/document/document_definition.h"
#include "modules/money/cash_rules.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TdbOClientDataset;
class TDocumentSession;

// The payables and receivables, free of windows: their checks, their statements and their document
// definitions; the cash accounts they pay from and into are cash_rules'. Every check raises AppError with
// the message the clerk sees. A save never sends the paid amount the database keeps (TFiguresNotSent).

// What differs between payables and receivables; everything else is one implementation.
struct TMoneyKind
{
    bool Payable = true; // payments take from the account; receipts put into it
    QString ProgramId;   // "AP": numbering and rights
    QString Prefix;
    QString WindowTitle;
    TDocumentTable Header; // the document's tables
    TDocumentTable Lines;
    QString LineTable; // where a stored line is looked up by its key
    QString PartyField, PartyNameField;
    QString PartyCaption, PartyNameCaption;
    QString NumberCaption; // "应付帐编号"
    QString AmountCaption; // "应付金额"
    QString PaidCaption;   // "已付金额"
    // The prefix of the SOURCENO of the rows the database writes from another document (goods receipts
    // "SI", deliveries "SO"), and the refusal to delete or cancel them on their own ("%1": the SOURCENO).
    QString GeneratedPrefix;
    QString GeneratedMessage;
    QString LineDateCaption;   // "付款日期"
    QString AccountCaption;    // "付款账户"
    QString LineAmountCaption; // "付款金额"
    QString Note;
    QString GridTitles;
    QString AccountListSql;
    // The refusal of an account that does not cover an amount: "%1" the account, "%2" its balance.
    QString BalanceMessage;
};

const TMoneyKind &payable_kind();
const TMoneyKind &receivable_kind();

// Refuses when amount exceeds the account's balance by more than the tolerance, with the kind's
// message; an empty account is refused first.
void money_check_account(const TMoneyKind &kind, const QString &account, double amount,
                         const TAccountBalance &balance);
// Every pending total of the tally against its account's balance, in the tally's order.
void money_check_pending(const TMoneyKind &kind, const TAccountTally &tally, const TAccountBalance &balance);
// What picking an account proposes to pay: the smaller of its balance and what is still owed.
double money_proposed_amount(double balance, double amount, double paid);
// Line OK of a payment or receipt, in its order.
void money_check_line(const TMoneyKind &kind, const QDate &bookDate, const QDate &today,
                      const QString &account, const QString &handler, double amount);
// What the lines pay may not exceed what is owed: tested at line OK with the line as typed, and at save.
void money_check_paid(const TMoneyKind &kind, double amount, double paid);
// The same at line OK, once the header owes something: a payment may be typed before the amount, and
// the save still refuses what it overpays.
void money_check_line_paid(const TMoneyKind &kind, double amount, double paid);
// The save's checks of the header, in their order (the accounts are tested after).
void money_check_header(const TMoneyKind &kind, const QDate &bookDate, const QDate &today, double amount,
                        double paid);
// A payable or receivable another document wrote; its amount and party are fixed and it follows that
// document (no delete or cancel on its own).
bool money_generated(const TMoneyKind &kind, const QString &sourceNo);
void money_check_not_generated(const TMoneyKind &kind, const QString &sourceNo);
// What the lines pay as they stand, the line being edited with its current value.
double money_paid_sum(const TdbOClientDataset &lines);
// A line added in this window and not stored yet: its key is drawn when the document is stored. Such a
// line can still be changed whole; a stored one keeps its account and amount.
bool money_line_unsaved(const QString &sourceNo);
// The payments of the lines not stored yet, summed per account in the order the accounts first come: the
// pending totals of a payable as its lines stand.
TAccountTally money_unsaved_payments(const TdbOClientDataset &lines);
// The query that finds a stored line by its key.
QString money_stored_line_sql(const TMoneyKind &kind, const QString &sourceNo);

// What one window keeps while it is open.
struct TMoneyState
{
    TAccountTally Pending;
    // Read afresh at every test; the database's by default.
    TAccountBalance Balance;
    // Whether a line with this key is stored; the database's by default.
    std::function<bool(const QString &sourceNo)> LineStored;
};

// The payable or receivable document over state; the definition holds a pointer to both.
TDocumentDefinition money_document(const TMoneyKind &kind, TMoneyState *state);
// The header's paid amount from the lines as they stand.
void money_write_paid(TDocumentSession &session);

// A payable's or receivable's paid amount.
inline const QStringList kMoneyHeaderFigures{QStringLiteral("PAIDAMT")};

// Saves the session without sending the figures the database keeps; returns the document's number.
QString save_money(TDocumentSession &session);
