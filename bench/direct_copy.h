#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

class QSqlQuery;

// What the posting benchmarks share: a direct connection to a database copy, the rows a screen's path
// stored, and those rows inserted again into a second copy the way a client without the server would.

double ms(const QElapsedTimer &t);
QSqlDatabase open_direct(const QString &name, const QString &path);
QString scalar(QSqlDatabase db, const QString &sql);
void exec(QSqlDatabase db, const QString &sql);

// Every row of a select, with its column names in *columns.
QList<QVariantList> stored_rows(QSqlDatabase db, const QString &sql, QStringList *columns);
QString insert_sql(const QString &table, const QStringList &columns);
void exec_bound(QSqlQuery &q, const QVariantList &row);

// The documents a screen's path stored, read from `from`, inserted into `to` one document a transaction
// (header then its lines, both ordered by KEYNO); returns the milliseconds the inserts took.
double copy_documents(QSqlDatabase from, QSqlDatabase to, const QString &headerSelect,
                      const QString &headerTable, const QString &lineSelect, const QString &lineTable,
                      int expectedHeaders, int expectedLines);
