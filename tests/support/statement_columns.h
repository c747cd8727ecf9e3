#pragma once

#include "framework/report_query_rules.h"
#include "support/testdb.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

// What a screen names of a statement's answer, to check against what the statement returns: a grid field
// or sort column the answer lacks is an empty column, or a sort that fails, when the clerk queries.

struct TNamedColumns
{
    QStringList Columns;                  // named alone: sort columns, columns copied from the answer
    QList<QPair<QString, QString>> Grids; // each grid's comma-separated titles and "FIELD:width" fields
};
Q_DECLARE_METATYPE(TNamedColumns)

// A report screen's definition: its query and list sorts and its grids with and without the amounts.
inline TNamedColumns report_named_columns(const TReportScreenDef &def)
{
    TNamedColumns named;
    named.Columns = def.QuerySort + def.ListSort;
    named.Grids << qMakePair(def.GridTitles, def.GridFields);
    if (!def.GridFieldsNoAmount.isEmpty() || !def.GridTitlesNoAmount.isEmpty())
        named.Grids << qMakePair(def.GridTitlesNoAmount, def.GridFieldsNoAmount);
    return named;
}

// A picker's sort ("a;b;c") and its grid.
inline TNamedColumns picker_named_columns(const QString &sortFields, const QString &titles,
                                          const QString &fields)
{
    TNamedColumns named;
    named.Columns = sortFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    named.Grids << qMakePair(titles, fields);
    return named;
}

// The columns sql returns on db, in lower case; empty, with the database's error in error, when it fails.
inline QStringList statement_columns(const QSqlDatabase &db, const QString &sql, QString &error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        error = q.lastError().text();
        return {};
    }
    QStringList columns;
    for (int i = 0; i < q.record().count(); ++i)
        columns << q.record().fieldName(i).trimmed().toLower();
    return columns;
}

// Empty when every grid names fields, as many as its titles, and every name is among columns (lower case);
// otherwise what is wrong. Naming nothing at all is wrong too: the check would hold of anything.
inline QString named_columns_fault(const TNamedColumns &named, const QStringList &columns)
{
    QStringList names = named.Columns;
    for (const auto &[titles, fields] : named.Grids) {
        const qsizetype titleCount = titles.split(QLatin1Char(',')).size();
        const qsizetype fieldCount = fields.split(QLatin1Char(',')).size();
        if (fields.trimmed().isEmpty())
            return QStringLiteral("a grid names no field: ") + titles;
        if (titleCount != fieldCount)
            return QStringLiteral("%1 titles for %2 fields: %3").arg(titleCount).arg(fieldCount).arg(titles);
        for (const QString &f : fields.split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << f.section(QLatin1Char(':'), 0, 0);
    }
    if (names.isEmpty())
        return QStringLiteral("nothing named");
    QStringList missing;
    for (const QString &name : std::as_const(names))
        if (!columns.contains(name.trimmed().toLower()))
            missing << name;
    return missing.isEmpty() ? QString()
                             : missing.join(QLatin1Char(',')) + QStringLiteral(" not among ")
                                   + columns.join(QLatin1Char(','));
}

// The same against what sql returns on a copy of the test database; the statement's error when it fails.
inline QString statement_named_columns_fault(const TNamedColumns &named, const QString &sql)
{
    TestDatabase copy;
    if (!copy.isValid())
        return QStringLiteral("no test database");
    QString error;
    const QStringList columns = statement_columns(copy.connection(), sql, error);
    if (!error.isEmpty())
        return sql + QStringLiteral(": ") + error;
    return named_columns_fault(named, columns);
}
