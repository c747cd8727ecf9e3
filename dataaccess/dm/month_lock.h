#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The business month of a date as YYYYMM: a day after the 20th belongs to the next month (December's
// last days to January of the next year).
QString business_month_text(const QDate &date);

// True when the business month of date is locked and its documents may no longer be added or changed.
// Asks SP_CHECKDATEISLOCKED through dm_master1's connection (on a dataset of its own); only an answer of
// exactly "N" means open, so a missing row or any other answer counts as locked.
bool is_month_locked(const QDateTime &date);
bool is_month_locked(const QDate &date);
