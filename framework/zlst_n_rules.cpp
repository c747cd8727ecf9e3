/*
 * Builds the SQL the document list sends and runs it: the header and line selects, a quick-search
 * condition that depends on the searched field's type, and the delete and status-change requests
 * for one listed document. The statement builders only join strings. open_document_rows,
 * delete_listed_document and set_listed_document_status send their requests through the data
 * modules' client connections. document_search_condition uses the anonymous helpers to sort the
 * field type and to read a typed date, and raises AppError on text it cannot read.
 */
#include "framework/zlst_n_rules.h"

#include "dataaccess/client/dataset_sql_values.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_unit_of_work.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include "dataaccess/routines/app_error.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace {

// These field types are searched as a number with "="; any other type goes on to the date check
// and then to the text match.
bool is_number_type(TFieldType t)
{
    switch (t) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        return true;
    default:
        return false;
    }
}

bool is_date_type(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftTime || t == TFieldType::ftDateTime;
}

// The date-time a user may type: the locale's short and long forms and the usual numeric forms.
QDateTime parse_date_time(const QString &text)
{
    // The default locale is tried first, short form then long, each as a date-time and then as a
    // date alone, which gets midnight.
    const QLocale locale;
    for (QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(text, f);
        if (dt.isValid())
            return dt;
        const QDate d = locale.toDate(text, f);
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // The numeric forms are tried in order. Single-letter M, d, H and m also accept two digits, so
    // "yyyy/M/d H:m" reads both padded and unpadded values.
    static const char *const dateTimeFormats[] = {"yyyy/M/d H:m:s", "yyyy-M-d H:m:s", "yyyy/M/d H:m",
                                                  "yyyy-M-d H:m", "yyyy-MM-ddTHH:mm:ss"};
    for (const char *f : dateTimeFormats) {
        const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    static const char *const dateFormats[] = {"yyyy/M/d", "yyyy-M-d", "yyyy.M.d", "M/d/yyyy", "yyyyMMdd"};
    for (const char *f : dateFormats) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    // A time alone is put on the fixed base date shown. An invalid QDateTime tells the caller that
    // no form matched.
    const QTime t = QTime::fromString(text, QStringLiteral("H:m:s"));
    if (t.isValid())
        return QDateTime(QDate(1899, 12, 30), t);
    return QDateTime();
}

} // namespace

QString document_list_statement(const QString &columns, const QString &table, const QString &condition,
                                const QString &order)
{
    // For example, columns "keyno,status", table "doc_h", no condition and order "keyno" give
    // "select keyno,status from doc_h order by keyno".
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" where ") + condition;
    if (!order.isEmpty())
        sql += QStringLiteral(" order by ") + order;
    return sql;
}

QString document_lines_statement(const QString &columns, const QString &table, const QString &linkField,
                                 const QString &value)
{
    // "1=2" is never true, so an empty link value returns no rows instead of matching headers
    // whose link field is blank.
    return QStringLiteral("select ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" where ")
           + (value.isEmpty() ? QStringLiteral("1=2") : linkField + QStringLiteral("=") + quoted_str(value));
}

void open_document_rows(TdbOClientDataset *rows, const QString &sql)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), rows, sql);
}

void delete_listed_document(const QString &masterTable, const QString &detailTable, const QString &key)
{
    // The lines' delete is added before the header's, so the header goes only after its lines
    // within the same commit.
    TDocumentUnitOfWork work(zdm_master->client_connection, dm_master1->cds_work1->OnDataDone);
    work.Add(QStringLiteral("delete from ") + detailTable + QStringLiteral(" where keyno=")
             + quoted_str(key));
    work.Add(QStringLiteral("delete from ") + masterTable + QStringLiteral(" where keyno=")
             + quoted_str(key));
    work.Commit();
}

void set_listed_document_status(const QString &masterTable, const QString &key, const QString &newStatus,
                                const TDataField &read)
{
    // still_holds_condition compares the field as the list read it, so a row changed meanwhile
    // matches no row and is not updated.
    run_remote_query(zdm_master->client_connection, QStringLiteral("ExecCacheSQL"), dm_master1->cds_work1,
                     keyed_row_statement(
                         QStringLiteral(" update ") + masterTable + QStringLiteral(" set status=")
                         + quoted_str(newStatus) + QStringLiteral(" ,lastupdate=")
                         + quoted_date_time(QDateTime::currentDateTime()) + QStringLiteral(" ,laststaff=")
                         + quoted_str(rvglobal1().UserCode()) + QStringLiteral(" where keyno=")
                         + quoted_str(key) + QStringLiteral(" and ")
                         + still_holds_condition(read.FieldName(), read.DataType(), read.value(), nullptr)));
}

QString document_search_condition(const QString &column, TFieldType type, TListMatch match,
                                  const QString &text)
{
    if (is_number_type(type)) {
        bool ok = false;
        // "inf" and "nan" can read as numbers, so isfinite refuses them too. Text that passes is
        // inserted as typed, so "12.5" gives "col = 12.5".
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            throw AppError(QStringLiteral("错误: ") + text + QStringLiteral(" 不是一个正确的数字 !"));
        return column + QStringLiteral(" = ") + text;
    }
    if (is_date_type(type)) {
        const QDateTime value = parse_date_time(text);
        if (!value.isValid())
            throw AppError(QStringLiteral("错误: ") + text
                           + QStringLiteral(" 不是一个正确的日期! 正确日期如: ")
                           + QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
        // a DATE column does not take a literal with a time of day
        return column + QStringLiteral(" = ")
               + (type == TFieldType::ftDate ? quoted_date(value.date()) : quoted_date_time(value));
    }
    QString pattern = text;
    // For example, "ab" gives like '%ab%' for Contains, 'ab%' for StartsWith, and plain 'ab'
    // otherwise. Because the text is used as a like pattern, any % or _ the user types still acts
    // as a wildcard.
    if (match == TListMatch::Contains)
        pattern = QStringLiteral("%") + text + QStringLiteral("%");
    else if (match == TListMatch::StartsWith)
        pattern = text + QStringLiteral("%");
    return column + QStringLiteral(" like ") + quoted_str(pattern);
}
