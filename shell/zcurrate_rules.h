#pragma once

#include <QDate>
#include <QString>

// The rules of the rate dialog that need no window.

// The rate typed: a plain number ("7.1", "1.0", " 1 "), never taken as SQL. Raises "Rate must be a
// number!" for anything else (letters, quotes, an empty text), "Rate must be greater than 0!" for a
// rate of 0 or below.
double parse_rate(const QString &text);

// The company's own currency converts at 1: raises "Original Currency Rate must be 1!" for another rate.
void check_base_currency_rate(const QString &currencyId, const QString &baseCurrency, double rate);

// The statement that stores the rate of a currency for a day (the day alone, no time); the rate travels as
// the number's own text. It is the insert of a row whose key must still be free (keyed_row_statement, sent
// with ExecCacheSQL): a rate another workstation stored for the day since the dialog looked is answered
// as changed elsewhere, not with the table's key.
QString rate_insert_sql(const QString &currencyId, const QDate &day, double rate);

// The refusal of a second rate for a currency on one day (the table keeps one per day).
QString rate_exists_message(const QString &currencyId, const QDate &day);

// Stores the rate of the currency for the day. The table keeps one rate per day: a second one is refused
// here with rate_exists_message rather than by the table's key, and one another workstation stored since
// this look with the changed-elsewhere message, in English as the rate dialog speaks.
void store_currency_rate(const QString &currencyId, const QDate &day, double rate);
