/*
 * Builds the SQL text of the generic list and runs it. The base statement always ends in a where
 * clause, so the filter, the search condition, the lines' link and any other condition can each be
 * added as " and ..." without checking what came before. list_search_condition turns a
 * quick-search entry into one such condition. open_list_rows and rows_over_display_limit send
 * statements through the remote query layer.
 */
#include "framework/list_query_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/sql_builders.h"

QString list_base_statement(const QString &columns, const QString &table, const QString &childProgramId)
{
    const QString baseFilter = list_base_filter(childProgramId);
    // With no base filter, columns "A,B" and table "T" give "select A,B from T where 1=1 ", so the
    // next clause can start with " and ".
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + table
           + (baseFilter.isEmpty() ? QStringLiteral(" where 1=1 ") : QStringLiteral(" where ") + baseFilter);
}

QString list_statement(const QString &base, const QString &filter, const QString &condition)
{
    // Trimmed first, so the trailing space of the placeholder does not double up before " and ".
    QString sql = base.trimmed();
    if (!filter.isEmpty())
        sql += QStringLiteral(" and ") + filter;
    if (!condition.isEmpty())
        sql += QStringLiteral(" and ") + condition;
    return sql;
}

QString list_order_clause(const QString &field, bool descending)
{
    return QStringLiteral(" order by ") + field + (descending ? QStringLiteral(" desc") : QString());
}

QString list_lines_base_statement(const TListLines &lines)
{
    return QStringLiteral("select ") + lines.columns + QStringLiteral(" from ") + lines.table
           + QStringLiteral(" where 1=1");
}

QString list_lines_statement(const TListLines &lines, const QString &linkValue)
{
    QString sql = list_lines_base_statement(lines);
    if (!lines.filter.isEmpty())
        sql += QStringLiteral(" and ") + lines.filter;
    // The link condition is added even for an empty linkValue, and the order clause always follows
    // it.
    sql += QStringLiteral(" and ") + lines.linkField + QStringLiteral("=") + quoted_str(linkValue);
    return sql + list_order_clause(lines.orderBy, lines.descending);
}

QString row_condition(const QString &field, const QString &value)
{
    return field + QStringLiteral("=") + quoted_str(value);
}

QDate date_from_search_text(const QString &text)
{
    // The parts are read at fixed offsets 0–3, 5–6 and 8–9; characters 4 and 7 are never checked,
    // and anything past the tenth is ignored.
    if (text.size() < 10)
        return QDate();
    auto number = [&text](int from, int length) {
        const QString part = text.mid(from, length);
        for (const QChar c : part) {
            if (!c.isDigit())
                return -1;
        }
        return part.toInt();
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    // A non-digit in any part gives -1 and rejects the text; QDate itself rejects out-of-range
    // values such as month 13.
    if (y < 0 || m < 0 || d < 0)
        return QDate();
    return QDate(y, m, d);
}

std::optional<QString> list_search_condition(const QString &field, bool dateField, TListMatch match,
                                             const QString &text)
{
    if (dateField) {
        const QDate day = date_from_search_text(text);
        if (!day.isValid())
            return std::nullopt;
        // The whole day as a half-open range, from the day up to but not including the next one,
        // so rows carrying a time of day still match.
        return field + QStringLiteral(">=") + quoted_date(day) + QStringLiteral(" and ") + field
               + QStringLiteral("<") + quoted_date(day.addDays(1));
    }
    switch (match) {
    case TListMatch::StartsWith:
        return field + QStringLiteral(" like ") + quoted_str(text + QStringLiteral("%"));
    case TListMatch::Equals:
        return field + QStringLiteral(" = ") + quoted_str(text);
    case TListMatch::Contains:
        break;
    }
    // Contains falls through to here and uses the "containing" operator.
    return field + QStringLiteral(" containing ") + quoted_str(text);
}

void open_list_rows(TdbOClientDataset *rows, const QString &sql)
{
    // Prefers the dataset's own connection, then the master data module's; with neither, null is
    // passed on.
    TdbOClientConnection *connection = rows->Connection() ? rows->Connection()
                                       : zdm_master       ? zdm_master->client_connection
                                                          : nullptr;
    // Packet size 0 goes with fetching every row at once rather than in packets.
    rows->setPacketSize(0);
    run_remote_query(connection, QStringLiteral("MetaSql"), rows, sql);
}

std::optional<TRowLimit> rows_over_display_limit(const QString &sql)
{
    TdbOClientDataset *work = zdm_master->cds_query2;
    QVariant limitValue;
    if (!lookup_value(zdm_master->client_connection, work,
                      QStringLiteral("select omaxrecord from sp_jobpay_max_display"),
                      QStringLiteral("omaxrecord"), limitValue))
        return std::nullopt;
    // the statement's own rows counted: from its "from" up to its order
    const qsizetype from = sql.indexOf(QLatin1String("from"), 0, Qt::CaseInsensitive);
    // The body runs from "from" up to and including the space before " order", cutting the order
    // clause: "select a from t where x=1 order by a" gives "from t where x=1 ".
    const qsizetype order = sql.indexOf(QLatin1String(" order"), from, Qt::CaseInsensitive);
    const QString body = order < 0 ? sql.mid(from) : sql.mid(from, order - from + 1);
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), work,
                     QStringLiteral("select count(*) ") + body);
    // An inactive or empty result counts as 0 rows.
    const qlonglong count = work->Active() && !work->IsEmpty() ? work->FieldValue(0, 0).toLongLong() : 0;
    work->Close();
    const TRowLimit result{count, limitValue.toLongLong()};
    // Only a count strictly over the limit is reported; a count equal to it returns none.
    if (result.count > result.limit)
        return result;
    return std::nullopt;
}
