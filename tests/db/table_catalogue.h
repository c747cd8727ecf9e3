#pragma once

// Compares a table's expected layout with what the database's own catalogue says about it.
// A layout is written as "NAME:TYPE NAME:TYPE ..." in column order, TYPE being
//   S<n> text of at most n characters, SI 16-bit integer, I 32-bit integer, F double,
//   DT date with time, M text blob, B binary blob.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

struct TableLayout
{
    const char *table;
    const char *key;     // key columns separated by blanks
    const char *columns; // "NAME:TYPE ..." in column order
};

namespace table_catalogue {

// UTF8 in the catalogue; any other character set shows up in the compared text.
constexpr int utf8CharsetId = 4;

inline QString typeCode(int type, int subType, int scale, int charLength, int charsetId)
{
    const QString cs = charsetId == utf8CharsetId ? QString() : QStringLiteral("@cs%1").arg(charsetId);
    if (scale != 0 && (type == 7 || type == 8 || type == 16))
        return QStringLiteral("N%1,%2").arg(type).arg(scale);
    switch (type) {
    case 37:
        return QStringLiteral("S%1").arg(charLength) + cs;
    case 14:
        return QStringLiteral("CHAR%1").arg(charLength) + cs;
    case 7:
        return QStringLiteral("SI");
    case 8:
        return QStringLiteral("I");
    case 27:
        return QStringLiteral("F");
    case 35:
        return QStringLiteral("DT");
    case 261:
        if (subType == 1)
            return QStringLiteral("M") + cs;
        if (subType == 0)
            return QStringLiteral("B");
        return QStringLiteral("BLOB%1").arg(subType);
    default:
        return QStringLiteral("T%1").arg(type);
    }
}

inline QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

inline void addRows(std::initializer_list<TableLayout> layouts)
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("key");
    QTest::addColumn<QStringList>("columns");
    for (const TableLayout &l : layouts)
        QTest::newRow(l.table) << QString::fromLatin1(l.table) << split(l.key) << split(l.columns);
}

// Columns in position order as "NAME:TYPE", plus the names of the NOT NULL columns.
inline bool readColumns(const QSqlDatabase &db, const QString &table, QStringList *columns,
                        QStringList *notNull, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0),"
        " coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0),"
        " coalesce(f.rdb$character_set_id, 0), coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0)"
        " from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source"
        " where rf.rdb$relation_name = ? order by rf.rdb$field_position"));
    q.addBindValue(table);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        const QString name = q.value(0).toString();
        columns->append(name + QLatin1Char(':')
                        + typeCode(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                   q.value(4).toInt(), q.value(5).toInt()));
        if (q.value(6).toInt() == 1)
            notNull->append(name);
    }
    return true;
}

inline QStringList primaryKey(const QSqlDatabase &db, const QString &table)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select trim(s.rdb$field_name) from rdb$relation_constraints c"
                             " join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name"
                             " where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY'"
                             " order by s.rdb$field_position"));
    q.addBindValue(table);
    QStringList key;
    if (q.exec())
        while (q.next())
            key << q.value(0).toString();
    return key;
}

} // namespace table_catalogue

// The body of a data-driven layout test: every column in order with its type and width, the key
// columns not null, and the primary key over exactly the key columns in their order.
#define CHECK_TABLE_LAYOUT(db)                                                                               \
    do {                                                                                                     \
        QFETCH(QString, table);                                                                              \
        QFETCH(QStringList, key);                                                                            \
        QFETCH(QStringList, columns);                                                                        \
        QStringList actual, notNull;                                                                         \
        QString error;                                                                                       \
        QVERIFY2(table_catalogue::readColumns(db, table, &actual, &notNull, &error), qPrintable(error));     \
        QVERIFY2(!actual.isEmpty(), qPrintable(table + QStringLiteral(" does not exist")));                  \
        QCOMPARE(actual, columns);                                                                           \
        for (const QString &k : std::as_const(key))                                                          \
            QVERIFY2(notNull.contains(k), qPrintable(k + QStringLiteral(" may be null")));                   \
        QCOMPARE(table_catalogue::primaryKey(db, table), key);                                               \
    } while (0)
