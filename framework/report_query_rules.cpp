#include "framework/report_query_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"

bool report_dates_ok(const QDate &from, const QDate &to, const QDate &today, int earliestDays)
{
    const QDate earliest = today.addDays(-earliestDays);
    return from.isValid() && to.isValid() && from >= earliest && to >= earliest && to >= from;
}

QString report_date_range_sql(const QString &column, const QDate &from, const QDate &to, TReportRangeEnd end)
{
    const bool wholeDay = end == TReportRangeEnd::WholeToDate;
    return QLatin1Char(' ') + column + QStringLiteral(">=") + quoted_date_time(QDateTime(from, QTime(0, 0)))
           + QStringLiteral(" and ") + column + (wholeDay ? QStringLiteral("<") : QStringLiteral("<="))
           + quoted_date_time(QDateTime(wholeDay ? to.addDays(1) : to, QTime(0, 0)));
}

QString report_like_conditions(const QList<QPair<QString, QString>> &conditionAndText)
{
    QString sql;
    for (const auto &[condition, value] : conditionAndText) {
        const QString text = value.trimmed();
        if (!text.isEmpty())
            sql += condition + quoted_str(QLatin1Char('%') + text + QLatin1Char('%'));
    }
    return sql;
}

QString report_range_title(const QDate &from, const QDate &to, const QString &reportName)
{
    return QStringLiteral(" 从") + from.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" 到 ")
           + to.toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ') + reportName + QLatin1Char(' ');
}

QString report_export_file_name(const QString &reportName, const QDateTime &now, const QString &letter,
                                const QString &suffix)
{
    // A report named "进/出仓" is still one file in the proposed folder, and a name a title gives (a
    // colon and all) is one every file system and the desktop's programs take.
    QString name;
    for (const QChar c : reportName.simplified()) {
        static const QString unfit = QStringLiteral("/\\:*?\"<>|");
        name += unfit.contains(c) || c.category() == QChar::Other_Control ? QLatin1Char('_') : c;
    }
    return name + now.toString(QStringLiteral("yyMMddHHmmss")) + letter + suffix;
}

void fill_report_table(TdbOClientDataset *table, const QString &sql)
{
    TdbOClientDataset *q = dm_master1->cds_query;
    run_remote_query(q->Connection() ? q->Connection() : dm_master1->client_connection,
                     QStringLiteral("MetaSql"), q, sql);
    table->CopyFrom(*q);
    q->Close();
}
