/*
 * Gives the posting benchmarks a direct QIBASE connection, small helpers that run a statement or
 * read every row of a select, and copy_documents, which replays stored documents into a second
 * database. copy_documents reads all header and line rows from `from` first and checks their
 * counts. It then inserts each header with its lines in one transaction per header, timing only
 * that insert loop. The lines must come in the same KEYNO order as the headers, so that a header's
 * lines follow one another.
 */
#include "bench/direct_copy.h"

#include "dataaccess/routines/app_error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

QSqlDatabase open_direct(const QString &name, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
    db.setDatabaseName(path);
    db.setUserName(QStringLiteral("SYSDBA"));
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    if (!db.open())
        throw AppError(QStringLiteral("%1: %2").arg(path, db.lastError().text()));
    return db;
}

// Throws both when the statement fails and when it returns no row; otherwise only the first column
// of the first row is read, as text.
QString scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        throw AppError(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    return q.value(0).toString();
}

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw AppError(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text()));
}

// The column names come from the record before any row is read, so *columns is filled even when
// the select returns nothing.
QList<QVariantList> stored_rows(QSqlDatabase db, const QString &sql, QStringList *columns)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw AppError(q.lastError().text());
    columns->clear();
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        columns->append(rec.fieldName(i));
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

// For table T and columns A and B this gives "insert into T (A,B) values (?,?)", so a row bound to
// it must hold its values in the same column order.
QString insert_sql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Binds by position, so row must have exactly one value per placeholder of the prepared statement.
void exec_bound(QSqlQuery &q, const QVariantList &row)
{
    for (int i = 0; i < row.size(); ++i)
        q.bindValue(i, row.at(i));
    if (!q.exec())
        throw AppError(q.lastError().text());
}

double copy_documents(QSqlDatabase from, QSqlDatabase to, const QString &headerSelect,
                      const QString &headerTable, const QString &lineSelect, const QString &lineTable,
                      int expectedHeaders, int expectedLines)
{
    QStringList headerColumns, lineColumns;
    const QList<QVariantList> headers = stored_rows(from, headerSelect, &headerColumns);
    const QList<QVariantList> lines = stored_rows(from, lineSelect, &lineColumns);
    // The counts are checked before anything is written to `to`, so a mismatch leaves the second
    // copy untouched.
    if (headers.size() != expectedHeaders || lines.size() != expectedLines)
        throw AppError(QStringLiteral("the screen's path stored %1 documents and %2 lines, not %3 and %4")
                           .arg(headers.size())
                           .arg(lines.size())
                           .arg(expectedHeaders)
                           .arg(expectedLines));
    // One query on `to` before the clock starts, so connecting costs are kept out of the timed
    // inserts.
    scalar(to, QStringLiteral("select count(*) from ") + headerTable); // connection warm, as the server's was
    // A line belongs to a header when their KEYNO values are equal; both selects need a KEYNO
    // column.
    const int headerKey = int(headerColumns.indexOf(QStringLiteral("KEYNO")));
    const int lineKey = int(lineColumns.indexOf(QStringLiteral("KEYNO")));
    const QString headerSql = insert_sql(headerTable, headerColumns);
    const QString lineSql = insert_sql(lineTable, lineColumns);
    QElapsedTimer t;
    t.start();
    qsizetype next = 0;
    // One cursor, next, walks the lines across all headers. For header keys K1, K2 and line keys
    // K1, K1, K2, the first header takes two lines and the second takes one.
    for (const QVariantList &header : headers) {
        if (!to.transaction())
            throw AppError(to.lastError().text());
        {
            // Prepared inside the transaction, so that every statement runs in it.
            QSqlQuery insertHeader(to), insertLine(to);
            if (!insertHeader.prepare(headerSql) || !insertLine.prepare(lineSql))
                throw AppError(to.lastError().text());
            exec_bound(insertHeader, header);
            // The walk stops at the first line with another key; that line waits for a later
            // header.
            while (next < lines.size() && lines.at(next).at(lineKey) == header.at(headerKey))
                exec_bound(insertLine, lines.at(next++));
        }
        if (!to.commit())
            throw AppError(to.lastError().text());
    }
    // Lines that never matched a header in order are left over here and fail the copy, even though
    // every insert before this point was committed.
    if (next != lines.size())
        throw AppError(QStringLiteral("lines left without their document"));
    // The time covers the transactions, prepares, inserts and commits, but not the reads or the
    // count check.
    return ms(t);
}
