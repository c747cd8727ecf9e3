/*
 * Maps dates onto business months that end on the 20th and asks the database whether a month is
 * locked. business_month_text names the month a date falls in, and business_month_days turns that
 * name back into its first and last day. is_month_locked sends the name to SP_CHECKDATEISLOCKED
 * through dm_master1's connection. check_month_open raises the lock message with the month's date
 * range, using whatever lock test the caller passes in.
 */
#include "dataaccess/dm/month_lock.h"

#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"

namespace {

// The last day of a business month within its calendar month; the days after it go to the next month.
constexpr int kCutOffDay = 20;

} // namespace

QString business_month_text(const QDate &date)
{
    int year = date.year();
    int month = date.month();
    // Days after the 20th belong to the next month, and month 12 rolls over into month 01 of the
    // next year. Example: day 21 of month 12 in year Y gives Y+1 and 01, while day 20 stays in
    // month 12 of Y.
    if (date.day() > kCutOffDay) {
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    // The month is padded to two digits, so the text always has a four-digit year followed by MM,
    // six characters in all for four-digit years.
    return QString::number(year) + (month < 10 ? QStringLiteral("0") : QString()) + QString::number(month);
}

BusinessMonthDays business_month_days(const QString &tranYear)
{
    const QString text = tranYear.trimmed();
    bool yearOk = false, monthOk = false;
    const int year = text.left(4).toInt(&yearOk);
    const int month = text.mid(4).toInt(&monthOk);
    // Wrong length, non-numeric parts or a month outside 1 to 12 return default days. Otherwise
    // the range runs from the 21st of the previous calendar month to the 20th of this one.
    const QDate last(year, month, kCutOffDay);
    if (text.size() != 6 || !yearOk || !monthOk || !last.isValid())
        return {};
    return {last.addMonths(-1).addDays(1), last};
}

bool is_month_locked(const QDate &date)
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select oislocked from SP_CHECKDATEISLOCKED(")
                         + quoted_str(business_month_text(date)) + QStringLiteral(")"));
    // No row or no column in the answer counts as locked; only a first value of exactly "N" means
    // the month is open.
    if (ds.RecordCount() > 0 && ds.FieldCount() > 0)
        return ds.FieldValue(0, 0).toString() != QLatin1String("N");
    return true;
}

bool is_month_locked(const QDateTime &date)
{
    return is_month_locked(date.date());
}

QString month_locked_message()
{
    return QStringLiteral("该日期的月份数据已被锁定,不能进行新增和修改操作,\n\r如确需改动请先到 "
                          "系统->会计期间 解锁该月份! ");
}

QString month_locked_message(const QDate &date)
{
    const QString month = business_month_text(date);
    const BusinessMonthDays days = business_month_days(month);
    const QString format = QStringLiteral("yyyy/MM/dd");
    return month_locked_message() + QStringLiteral("\n锁定的月份: ") + month + QStringLiteral(" (")
           + days.first.toString(format) + QStringLiteral(" - ") + days.last.toString(format)
           + QStringLiteral(")");
}

void check_month_open(const QDate &date, const std::function<bool(const QDate &)> &monthLocked)
{
    // With no lock test given, the check always passes.
    if (monthLocked && monthLocked(date))
        raise_error(month_locked_message(date));
}

void check_month_open(const QDate &date, const QDate &storedDate,
                      const std::function<bool(const QDate &)> &monthLocked)
{
    check_month_open(date, monthLocked);
    // When the stored date falls in a different business month, that month must be open too. This
    // means a record can neither be moved out of a locked month nor moved into one.
    if (storedDate.isValid() && business_month_text(storedDate) != business_month_text(date))
        check_month_open(storedDate, monthLocked);
}
