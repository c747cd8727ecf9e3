#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

// Shared date arithmetic. A null QDate stands for the date value 0 of the stored data (not given).

QDate month_start(const QDate &date);
QDate month_end(const QDate &date);
QDate prev_month_end(const QDate &date);
QDate next_month_end(const QDate &date);
// Moved by whole months (negative goes back); a day missing in the target month becomes its last day.
QDate add_months(int months, const QDate &date);

// Business month Month of Year: from the 21st of the month before to the 20th. A month outside 1..12
// gives 1 January 1980 for both ends. Returns the start; end_date receives the end.
QDate fiscal_month_range(int year, int month, QDate &end_date);

// Calendar year and month of a fiscal period; the fiscal year begins in rvglobal1().CompFiscalMon().
void fiscal_period_to_month(int fiscal_year, int period, int &year, int &month);

// Report and list defaults: a date keyword (exact capitals, e.g. "ENDPREVMONDATE") relative to base_date.
// Date keywords give a QDate, month and year keywords an int, SELECT/UNSELECT a bool; the empty keyword
// gives the empty text and any other text comes back unchanged.
QVariant expand_date_keyword(const QString &keyword, const QDate &base_date);

// The integer right-aligned in width characters, padded with blanks.
QString int_to_str_width(int value, int width);
// Every leading blank replaced by "0".
QString blanks_to_zeros(const QString &text);

// 2003年05月07日
QString chinese_date_text(const QDate &date);
// Year, month and day without leading zeros, each followed by its traditional character in Big5 bytes,
// for letters printed in that code page.
QByteArray trad_chinese_date_text(const QDate &date);
// 7th May 2003
QString english_date_text(const QDate &date);
// "January".."December" (June is written "Jun"); any other number gives "ZZZ".
QString month_name(int month);
// "st", "nd", "rd" or "th" by the last digit, with 11, 12 and 13 taking "th".
QString ordinal_suffix(int number);
// The last count characters (count 0..255); the whole text when it is not longer.
QString right_chars(const QString &text, int count);

// Converts the system's date format strings ("yyyy/mm/dd", "mm/dd/yyyy hh:nn:ss"; "mm" is the month
// unless it follows an hour, "nn" minutes) to a Qt format string.
QString qt_date_format(const QString &system_format);
