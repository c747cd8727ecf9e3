#pragma once

#include <QList>
#include <QString>

class TdbOClientConnection;

// The rules of the period screens that need no window: the day-status strings of a month, the months
// of a fiscal year, the input checks of the year and month edits, and the requests that create and
// remove a fiscal year and run the month and year ends.

// The month as YYYYMM.
QString tran_year_text(int year, int month);

// Box n (0 to 31) ticked when character n + 1 of the status string is "C"; box 31 is the month-end flag.
QList<bool> closed_day_boxes(const QString &status);
// The status string of the 32 boxes: characters 1 to 31 "C" for a ticked day, "O" for an open one;
// character 32 "C" only when the month-end box is ticked and no day is open.
QString day_status_text(const QList<bool> &boxes);

// One month of a fiscal year: its calendar month and its period.
struct FiscalMonth
{
    QString tranYear;
    int period = 0;
};
// The twelve months of a fiscal year, periods 1 to 12, from the session's fiscal start month.
QList<FiscalMonth> fiscal_year_months(int fiscalYear);

// The first fiscal year from fromYear on that has no periods yet: what the creation proposes.
int first_fiscal_year_missing(int fromYear);
// The refusals below speak the messages' language: the English given here in a session that speaks
// English, a Chinese text otherwise.
// A fiscal year typed for creation; raises "Fiscal Year input error!" for text that is not a year or a
// year whose last month would fall after 9999, "Fiscal Year cannot back dated too long!" before
// currentYear - 10.
int fiscal_year_to_create(const QString &text, int currentYear);
// The refusal of a typed fiscal year that is not one.
QString fiscal_year_input_error();
// A fiscal year typed for removal or year end; raises message for text that is not a whole number.
int whole_year(const QString &text, const QString &message);
// Year and month of a YYYYMM text; raises "Input Error" for text that is not a number and
// "Input Month Error" for a year outside 2000 to 2500 or a month outside 1 to 12.
void month_of_text(const QString &text, int &year, int &month);

// True when the calendar month (YYYYMM) has its period row already; asks through connection.
bool period_month_exists(TdbOClientConnection *connection, const QString &tranYear);

// Appends the twelve rows of the fiscal year to the period dataset (its rules and audit stamps apply)
// and stores them in one request: all twelve or none. Raises "Fiscal Year already exists, no CREATE!"
// when the year has a row already.
void create_fiscal_year(int fiscalYear);
// Removes the fiscal year's rows in one request; raises "Fiscal Year not exists, no REMOVE!" without
// rows and the database's reason when one of its months is locked or has documents.
void remove_fiscal_year(int fiscalYear);

// Month end of both ledgers ('A' then 'T') as one step: both are done, or (a reason from either)
// neither and "Error: " + reason is raised.
void run_month_end(int year, int month);
// Year end of both ledgers; a reason raises "Error: " + reason.
void run_year_end(int fiscalYear);
