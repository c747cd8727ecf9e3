#pragma once

// A table dataset's layout and key checked against the database built from db/: a typo in either would
// only show when a screen opens the dataset or posts a row.

#include "dataaccess/dm/dataset_defs.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QtTest>

class TableSchema
{
public:
    // Reads the columns and primary keys of every user table once; false when the catalogue cannot be read.
    bool read(const QSqlDatabase &db)
    {
        QSqlQuery q(db);
        if (!q.exec(
                "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
                "coalesce(f.rdb$character_length, 0), coalesce(f.rdb$field_sub_type, 0), "
                "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_set_id, 0), rf.rdb$field_position "
                "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                "where coalesce(rf.rdb$system_flag, 0) = 0"))
            return false;
        while (q.next()) {
            QString type;
            switch (q.value(5).toInt() != 0 ? -1 : q.value(2).toInt()) {
            case 7:
                type = "ftSmallint";
                break;
            case 8:
                type = "ftInteger";
                break;
            case 27:
                type = "ftFloat";
                break;
            case 35:
                type = "ftDateTime";
                break;
            case 37:
            case 14:
                type = "ftString";
                break;
            case 261:
                type = q.value(4).toInt() == 1 ? "ftMemo" : "ftBlob";
                break;
            default:
                // a scaled number is none of the layouts' types
                type = QStringLiteral("type%1,%2").arg(q.value(2).toInt()).arg(q.value(5).toInt());
            }
            const int charset = q.value(6).toInt();
            m_columns[q.value(0).toString()][q.value(1).toString()] = {
                type, q.value(3).toInt(), q.value(7).toInt(),
                (type == "ftString" || type == "ftMemo") && charset != utf8CharsetId};
        }
        if (!q.exec(
                "select trim(rc.rdb$relation_name), trim(s.rdb$field_name) from rdb$relation_constraints rc "
                "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                "where rc.rdb$constraint_type = 'PRIMARY KEY' order by 1, s.rdb$field_position"))
            return false;
        while (q.next())
            m_primaryKeys[q.value(0).toString()] << q.value(1).toString();
        return true;
    }

    // Every layout column is the table's, with its type and text length (in UTF8), once, in the table's
    // column order; the key is the table's primary key as far as the layout carries the key columns; the
    // order names a layout column. Unless the dataset reads only part of the table (partial), the layout
    // carries every column of the table: a column the program does not know would go unseen.
    void check(const TableDatasetDef &def, bool partial = false) const
    {
        const QString table = QString::fromLatin1(def.table).toUpper();
        QVERIFY2(m_columns.contains(table), qPrintable(table));
        const QHash<QString, Column> &columns = m_columns[table];

        const QStringList parts = QString::fromLatin1(def.layout).split(';');
        QCOMPARE(parts.size() % 3, 0);
        QStringList names;
        int position = -1;
        for (int i = 0; i < parts.size(); i += 3) {
            const QString column = parts[i].toUpper();
            names << column;
            QVERIFY2(columns.contains(column), qPrintable(table + "." + column));
            QCOMPARE(parts[i + 1], columns[column].type);
            if (parts[i + 1] == "ftString")
                QCOMPARE(parts[i + 2].toInt(), columns[column].length);
            QVERIFY2(!columns[column].otherCharset, qPrintable(table + "." + column + " is not UTF8"));
            QVERIFY2(columns[column].position > position,
                     qPrintable(table + "." + column + " comes before the layout's column ahead of it"));
            position = columns[column].position;
        }
        QCOMPARE(layout_column_names(def.layout).size(), names.size());
        QCOMPARE(names.removeDuplicates(), 0);
        if (!partial)
            for (auto c = columns.cbegin(); c != columns.cend(); ++c)
                QVERIFY2(names.contains(c.key()),
                         qPrintable(table + "." + c.key() + " is not in the layout"));

        const QStringList keyParts = QString::fromLatin1(def.keys).split(';', Qt::SkipEmptyParts);
        QStringList keys;
        for (int i = 0; i < keyParts.size(); i += 2) {
            keys << keyParts[i].toUpper();
            QVERIFY(names.contains(keyParts[i].toUpper()));
        }
        QStringList primary;
        for (const QString &k : m_primaryKeys.value(table))
            if (names.contains(k))
                primary << k;
        QCOMPARE(keys, primary);
        if (def.order[0])
            QVERIFY(names.contains(QString::fromLatin1(def.order).toUpper()));
    }

private:
    // UTF8 in the catalogue
    static constexpr int utf8CharsetId = 4;
    struct Column
    {
        QString type;
        int length;
        int position;
        bool otherCharset;
    };
    // table -> column -> type
    QHash<QString, QHash<QString, Column>> m_columns;
    QHash<QString, QStringList> m_primaryKeys;
};
