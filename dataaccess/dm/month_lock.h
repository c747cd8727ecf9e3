#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The business month of a date as YYYYMM: a day after the 20th belongs to the next month (December's
// last days to January of the next year).
QString business_month_text(const QDate &date);
// The days of the business month YYYYMM: from the day after the cut-off in the month before to the
// cut-off day of the month itself (202611: 2026/10/21 to 2026/11/20). Invalid dates for another text.
struct BusinessMonthDays
{
    QDate first;
    QDate last;
};
BusinessMonthDays business_month_days(const QString &tranYear);

// True when the business month of date is locked and its documents may no longer be added or changed.
// Asks SP_CHECKDATEISLOCKED through dm_master1's connection (on a dataset of its own); only an answer of
// exactly "N" means open, so a missing row or any other answer counts as locked.
bool is_month_locked(const QDateTime &date);
bool is_month_locked(const QDate &date);

// The refusal of a document that would go into a locked month (or leave one by a changed date).
QString month_locked_message();
// The same naming the business month of date and its days, the month to unlock: a date after the 20th
// lies in the next month, which the date alone does not tell.
QString month_locked_message(const QDate &date);
// Raises that refusal, naming the month, when monthLocked reports the date's month locked; an empty
// monthLocked locks nothing.
void check_month_open(const QDate &date, const std::function<bool(const QDate &)> &monthLocked);
// The same for a document stored with storedDate (invalid for a new one): a stored document of a locked
// month may not be changed either, not even by moving its date out of the month.
void check_month_open(const QDate &date, const QDate &storedDate,
                      const std::function<bool(const QDate &)> &monthLocked);
