/*
 * Builds SQL text pieces: values go through quoted_str, dates are formatted then quoted, and
 * condition clauses chain through a caller-held started flag that clause_prefix reads and sets.
 * Range helpers decide from empty or null bounds how many clauses to emit; range_bounds and
 * case_no_range turn screen inputs into bounds first.
 */
#include "dataaccess/routines/sql_builders.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/text_lists.h"

namespace {

// Sets started as a side effect, so the first call of a statement yields where and each later one
// and.
QString clause_prefix(bool &started)
{
    if (started)
        return QStringLiteral(" and (");
    started = true;
    return QStringLiteral(" where (");
}

// The day the stored date value 0 stands for.
const QDate k_day_zero(1899, 12, 30);

// For "12/2003" writes "12" and returns true; no slash, or a non-integer before it such as
// "/2003", returns false.
bool case_number_part(const QString &text, QString &number)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    bool ok = false;
    const int value = text.left(slash).toInt(&ok);
    if (!ok)
        return false;
    // Written back from the integer, so only digits reach the statement.
    number = QString::number(value);
    return true;
}

} // namespace

QString quoted_str(const QString &value)
{
    QString q = value;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString quoted_date(const QDate &date)
{
    return quoted_str(date.toString(QStringLiteral("MM/dd/yyyy")));
}

QString quoted_date_time(const QDateTime &date_time)
{
    return quoted_str(date_time.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
}

QString quoted_report_date(const QDate &date)
{
    // Before the login has set the company's format, the report default applies.
    QString format = rvglobal1().RptDateFormat();
    if (format.isEmpty())
        format = QStringLiteral("yyyy/mm/dd");
    // The stored report format goes through qt_date_format before QDate::toString.
    return quoted_str(date.toString(qt_date_format(format)));
}

QString add_condition(bool &started, const QString &field, const QString &op, const QString &value)
{
    // With started false, field Code, op = and value A this gives " where (Code='A')" and sets
    // started.
    return clause_prefix(started) + field + op + quoted_str(value) + QLatin1Char(')');
}

QString add_date_condition(bool &started, const QString &field, const QString &op, const QDate &date)
{
    return clause_prefix(started) + field + op + quoted_date(date.isNull() ? k_day_zero : date)
           + QLatin1Char(')');
}

QString add_range_condition(bool &started, const QString &field, const QString &from_value,
                            const QString &to_value)
{
    if (from_value.isEmpty() && to_value.isEmpty())
        return QString();
    if (from_value != to_value && !to_value.isEmpty()) {
        // Built in two statements so the >= clause takes its prefix before the <= clause reads
        // started; the operands of one + are evaluated in unspecified order. From empty and to C
        // gives >= '' and <= 'C'.
        QString clause = add_condition(started, field, QStringLiteral(">="), from_value);
        return clause + add_condition(started, field, QStringLiteral("<="), to_value);
    }
    return add_condition(started, field, QStringLiteral("="), from_value);
}

QString add_date_range_condition(bool &started, const QString &field, const QDate &from_date,
                                 const QDate &to_date)
{
    if (from_date.isNull() && to_date.isNull())
        return QString();
    if (from_date != to_date) {
        // Same ordering reason; a null from_date here becomes 12/30/1899 inside
        // add_date_condition.
        QString clause = add_date_condition(started, field, QStringLiteral(">="), from_date);
        if (!to_date.isNull())
            clause += add_date_condition(started, field, QStringLiteral("<="), to_date);
        return clause;
    }
    return add_date_condition(started, field, QStringLiteral("="), from_date);
}

QString add_in_condition(bool &started, const QString &field, const QString &list)
{
    // The list is inserted unchanged, so it must already be quoted.
    return clause_prefix(started) + field + QStringLiteral(" in (") + list + QStringLiteral("))");
}

QString quoted_sql_list(const QString &text)
{
    QStringList quoted;
    // An empty text gives one empty piece, so the result is ''; "a,,b" gives 'a','','b'.
    for (const QString &piece : split_commas(text))
        quoted << quoted_str(piece);
    return quoted.join(QLatin1Char(','));
}

QString list_base_filter(const QString &program_id)
{
    // The result has no where or and prefix and leaves every started flag alone.
    if (program_id != QLatin1String("ZMSGDTL"))
        return QString();
    const QString user = quoted_str(rvglobal1().UserCode());
    return QStringLiteral("(SendFromUserID=") + user + QStringLiteral(" or SendToUserID=") + user
           + QLatin1Char(')');
}

QString highest_code_text()
{
    // The character 255 of a single-byte code page no longer ends the range under UTF-8: Chinese codes
    // sort above it. The last code point sorts above every character the database can store.
    return QString::fromUcs4(U"\U0010FFFF");
}

RangeBounds range_bounds(const QString &from_value, const QString &to_value)
{
    RangeBounds b;
    // Empty but never null: a null text would be bound as NULL and match nothing.
    b.from = from_value.isNull() ? QStringLiteral("") : from_value;
    b.to = to_value;
    // "A" and "" give A to A; "" and "" give "" up to the highest code, open; "" and "Z" give ""
    // to Z, closed.
    if (b.to.isEmpty()) {
        if (!b.from.isEmpty()) {
            b.to = b.from;
        } else {
            b.to = highest_code_text();
            b.to_open = true;
        }
    }
    return b;
}

QString add_code_range_condition(bool &started, const QString &field, const RangeBounds &bounds)
{
    // The >= clause is always emitted, even when from is empty.
    QString clause = add_condition(started, field, QStringLiteral(">="), bounds.from);
    if (!bounds.to_open)
        clause += add_condition(started, field, QStringLiteral("<="), bounds.to);
    return clause;
}

void case_no_range(const QString &from_case, const QString &to_case, QString &from_no, QString &to_no)
{
    const QString from = from_case.trimmed();
    const QString to = to_case.trimmed();
    if (from.isEmpty())
        from_no = QStringLiteral("0");
    else if (!case_number_part(from, from_no))
        raise_error(QStringLiteral("Case No. is Error!"));
    // "12/2003" with an empty to gives 12 and 12; both empty give 0 and 2147483647, the largest
    // 32-bit int.
    if (to.isEmpty())
        to_no = from_no != QLatin1String("0") ? from_no : QStringLiteral("2147483647");
    else if (!case_number_part(to, to_no))
        raise_error(QStringLiteral("Case No. is Error!"));
}

bool range_ok(const QString &from_text, const QString &to_text, bool allow_empty)
{
    if (from_text.isEmpty() && to_text.isEmpty())
        return allow_empty;
    if (from_text.isEmpty() || to_text.isEmpty())
        return true;
    // Compares UTF-16 code units, so capitals sort before small letters: "a" to "B" fails because
    // 97 is above 66.
    return from_text.compare(to_text, Qt::CaseSensitive) <= 0;
}
