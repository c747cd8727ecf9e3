/*
 * Holds the period screens' rules that need no window. It converts a month's 32-character
 * day-status string to check boxes and back, and lists a fiscal year's twelve calendar months from
 * the company's fiscal start month. It also parses typed years and months, and sends the requests
 * that create or remove a fiscal year and run the month and year ends. Requests go out as
 * "MetaSql" queries on the data modules' client connections. The stored procedures answer in an
 * ORESULT column, whose trimmed text is empty on success. Creation writes through zdm_master's
 * cds_period and puts its filter and cached-update mode back afterwards.
 */
#include "shell/period_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/message_language.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/record_edit_rules.h"

#include <QScopeGuard>

namespace {

// Trims first, so " 2024 " gives 2024; empty or non-numeric text returns false and leaves value at
// 0.
bool whole_number(const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// The procedure's reason, empty when it did its work.
QString procedure_result(const QString &sql)
{
    // No row at all counts as a refusal with the reason "no answer", so a silent procedure is
    // never taken for success.
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds, sql);
    if (!ds.hasRows())
        return QStringLiteral("no answer");
    return ds.firstText(QStringLiteral("ORESULT")).trimmed();
}

void raise_unless_done(const QString &sql)
{
    const QString reason = procedure_result(sql);
    if (!reason.isEmpty())
        raise_error(QStringLiteral("Error: ") + reason);
}

// True when rv_period has any row for that AccountYear.
bool fiscal_year_exists(int fiscalYear)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select AccountYear from rv_period where AccountYear=")
                         + QString::number(fiscalYear));
    return ds.hasRows();
}

} // namespace

QString tran_year_text(int year, int month)
{
    // Year 2024 and month 3 give "202403"; the month is zero-padded to two digits, while the year
    // is written as is.
    return QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// Always returns 32 entries, and characters past the end of the string count as open: "CCO" gives
// true, true, then thirty false.
QList<bool> closed_day_boxes(const QString &status)
{
    QList<bool> boxes;
    for (int i = 0; i < 32; ++i)
        boxes << (i < status.size() && status.at(i) == QLatin1Char('C'));
    return boxes;
}

// Missing boxes count as open days; with box 31 ticked but day 5 open, the last character is still
// "O".
QString day_status_text(const QList<bool> &boxes)
{
    QString text;
    bool anyOpen = false;
    for (int i = 0; i < 31; ++i) {
        const bool closed = i < boxes.size() && boxes.at(i);
        anyOpen = anyOpen || !closed;
        text += closed ? QLatin1Char('C') : QLatin1Char('O');
    }
    const bool monthEnd = boxes.size() > 31 && boxes.at(31);
    text += (monthEnd && !anyOpen) ? QLatin1Char('C') : QLatin1Char('O');
    return text;
}

QList<FiscalMonth> fiscal_year_months(int fiscalYear)
{
    // A start month past December would still map onto calendar months, a year late: refused as unset.
    const int startMonth = rvglobal1().CompFiscalMon();
    // A start month of 0, meaning not set, is refused here, before any month is listed.
    if (startMonth < 1 || startMonth > 12)
        raise_error(message_text(QStringLiteral("错误:没有设置会计年度的起始月份 !"),
                                 QStringLiteral("Period Start Month is not set up!")));
    QList<FiscalMonth> months;
    for (int period = 1; period <= 12; ++period) {
        int year = 0;
        int month = 0;
        fiscal_period_to_month(fiscalYear, period, year, month);
        // Each period's calendar month comes from fiscal_period_to_month and is stored as YYYYMM
        // with its period number.
        months.append(FiscalMonth{tran_year_text(year, month), period});
    }
    return months;
}

// Walks the sorted years from fromYear and stops at the first gap: rows 2023, 2024 and 2026 from
// 2023 give 2025, and no rows give fromYear.
int first_fiscal_year_missing(int fromYear)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select distinct AccountYear from rv_period where AccountYear>=")
                         + QString::number(fromYear) + QStringLiteral(" order by 1"));
    int year = fromYear;
    // A dataset that did not open leaves column null, so the loop is skipped and fromYear is
    // returned.
    const TDataField *column = ds.Active() ? ds.Field(0) : nullptr;
    for (int row = 0; column && row < ds.RowCount(); ++row) {
        if (ds.FieldValue(row, column->Index()).toInt() != year)
            break;
        ++year;
    }
    return year;
}

int fiscal_year_to_create(const QString &text, int currentYear)
{
    int year = 0;
    // Checked in order: a whole number, then 1 to 9999, then a last month whose text is six
    // characters, so a year whose last calendar month has no four-digit year is refused. An unset
    // fiscal start month raises its own message first.
    if (!whole_number(text, year) || year < 1 || year > 9999
        || fiscal_year_months(year).last().tranYear.size() != 6)
        raise_error(fiscal_year_input_error());
    // With currentYear 2024, 2013 is refused and 2014 is accepted.
    if (year < currentYear - 10)
        raise_error(message_text(QStringLiteral("错误:会计年度不能早于今年 10 年以上 !"),
                                 QStringLiteral("Fiscal Year cannot back dated too long!")));
    return year;
}

QString fiscal_year_input_error()
{
    return message_text(QStringLiteral("错误:会计年度输入错误 !"),
                        QStringLiteral("Fiscal Year input error!"));
}

int whole_year(const QString &text, const QString &message)
{
    int year = 0;
    if (!whole_number(text, year))
        raise_error(message);
    return year;
}

void month_of_text(const QString &text, int &year, int &month)
{
    const QString t = text.trimmed();
    // The first four characters are the year and the next two the month: "20243" gives month 3,
    // and characters after the sixth are ignored.
    if (!whole_number(t.mid(0, 4), year) || !whole_number(t.mid(4, 2), month))
        raise_error(message_text(QStringLiteral("错误:年月输入错误 !"), QStringLiteral("Input Error")));
    if (year < 2000 || year > 2500 || month < 1 || month > 12)
        raise_error(message_text(QStringLiteral("错误:月份输入错误 !"), QStringLiteral("Input Month Error")));
}

bool period_month_exists(TdbOClientConnection *connection, const QString &tranYear)
{
    RoutineDataset found;
    run_remote_query(connection, QStringLiteral("MetaSql"), &found,
                     QStringLiteral(" select TRANYEAR from RV_PERIOD where TRANYEAR=")
                         + quoted_str(tranYear));
    return found.hasRows();
}

void create_fiscal_year(int fiscalYear)
{
    // Existence is checked before the months are worked out or the dataset is touched.
    if (fiscal_year_exists(fiscalYear))
        raise_error(message_text(QStringLiteral("错误:该会计年度已经存在,不能新建 !"),
                                 QStringLiteral("Fiscal Year already exists, no CREATE!")));
    const QList<FiscalMonth> months = fiscal_year_months(fiscalYear);
    const BusyCursor busy;
    TdbOClientDataset *ds = zdm_master->cds_period;
    // The dataset's filter and cached-update mode are saved, and the guard restores them even when
    // the store raises.
    const QString filter = ds->Filter();
    const bool cached = ds->CachedUpdates();
    auto restore = qScopeGuard([ds, filter, cached] {
        ds->Close();
        ds->setCachedUpdates(false);
        ds->setCachedUpdates(cached);
        ds->setFilter(filter);
    });
    ds->Close();
    ds->setCachedUpdates(true);
    // The filter "1=0" opens the dataset with no rows, so the only pending rows are the twelve
    // appended below.
    ds->setFilter(QStringLiteral("1=0"));
    ds->Open();
    // A new year is open: every day and the month-end flag "O", so that its months close in order by
    // their month ends.
    const QString open(32, QLatin1Char('O'));
    for (const FiscalMonth &m : months) {
        ds->Append();
        ds->FieldByName(QStringLiteral("TRANYEAR"))->setAsString(m.tranYear);
        ds->FieldByName(QStringLiteral("ACCOUNTYEAR"))->setValue(fiscalYear);
        ds->FieldByName(QStringLiteral("ACCOUNTPERIOD"))->setValue(m.period);
        ds->FieldByName(QStringLiteral("TRADINGMONTHSTATUS"))->setAsString(open);
        ds->FieldByName(QStringLiteral("ACCOUNTMONTHSTATUS"))->setAsString(open);
        ds->Post();
    }
    store_in_one_request(*ds, ds->PendingStatements());
}

void remove_fiscal_year(int fiscalYear)
{
    if (!fiscal_year_exists(fiscalYear))
        raise_error(message_text(QStringLiteral("错误:该会计年度不存在,不能删除 !"),
                                 QStringLiteral("Fiscal Year not exists, no REMOVE!")));
    const BusyCursor busy;
    // The database's reason is raised as it stands, without the "Error: " prefix the month and
    // year ends add.
    const QString reason = procedure_result(QStringLiteral("select oresult from SP_REMOVE_FISCALYEAR(")
                                            + QString::number(fiscalYear) + QStringLiteral(")"));
    if (!reason.isEmpty())
        raise_error(reason);
}

// Year 2024 and month 3 send "select oresult from SP_UPDATE_MONTHEND(2024,3)".
void run_month_end(int year, int month)
{
    // Both ledgers in one step: a refusal of either leaves the month as it was.
    raise_unless_done(QStringLiteral("select oresult from SP_UPDATE_MONTHEND(") + QString::number(year)
                      + QLatin1Char(',') + QString::number(month) + QLatin1Char(')'));
}

void run_year_end(int fiscalYear)
{
    // Ledgers 'A' and 'T' go in two separate requests, in that order; a refusal for 'T' comes
    // after 'A' has already been done.
    for (const char *ledger : {"'A'", "'T'"})
        raise_unless_done(QStringLiteral("select oresult from SP_UPDATE_ACCYEAREND(") + QLatin1String(ledger)
                          + QLatin1Char(',') + QString::number(fiscalYear) + QLatin1Char(')'));
}
