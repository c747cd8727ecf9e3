#include "dataaccess/routines/work_tables.h"

#include "dataaccess/routines/app_error.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {

// Column types follow the local table engine's field types: string(n) -> VARCHAR(n), date -> DATE,
// floating-point -> DOUBLE, Boolean -> BOOLEAN, 32-bit integer -> INTEGER.
const char *const apply_statements[] = {
    "CREATE TABLE apply ("
    "Type VARCHAR(10), InvoiceNo VARCHAR(10) NOT NULL, BookDate DATE, ReferenceNo VARCHAR(30), "
    "CurrencyID VARCHAR(3), Rate DOUBLE, Amount DOUBLE, AmountBase DOUBLE, AmountOS DOUBLE, "
    "AmountOSBase DOUBLE, AmountApply DOUBLE, AmountApplyBase DOUBLE, Processed BOOLEAN, "
    "PRIMARY KEY (InvoiceNo))",
};

const char *const accfin_statements[] = {
    "CREATE TABLE accfin ("
    "TTYPEID INTEGER NOT NULL, TSEQNO INTEGER NOT NULL, TDESC VARCHAR(50), TACCOUNTNO VARCHAR(10), "
    "TBAL1 DOUBLE, TBAL2 DOUBLE, TBAL3 DOUBLE, TBAL4 DOUBLE, TERRFLAG VARCHAR(1), "
    "PRIMARY KEY (TTYPEID, TSEQNO))",
    // The account lookup within a statement type ignores case, as the account numbers are typed.
    "CREATE INDEX ittypeid_taccountno ON accfin (TTYPEID, TACCOUNTNO COLLATE NOCASE)",
};

template <size_t N>
void create_table_file(const QString &path, const char *const (&statements)[N])
{
    if (QFile::exists(path) && !QFile::remove(path))
        raise_error(QStringLiteral("Cannot replace work table %1").arg(QDir::toNativeSeparators(path)));

    // A connection of its own per call, removed on every path so that no handle keeps the file open.
    const QString name = QStringLiteral("work_tables_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery query(db);
            for (const char *sql : statements) {
                if (!query.exec(QString::fromLatin1(sql))) {
                    failure = query.lastError().text();
                    break;
                }
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(path);
        raise_error(
            QStringLiteral("Cannot create work table %1: %2").arg(QDir::toNativeSeparators(path), failure));
    }
}

} // namespace

void create_work_tables(const QString &folder)
{
    const QDir dir(folder);
    create_table_file(dir.filePath(QString::fromLatin1(apply_table_file)), apply_statements);
    create_table_file(dir.filePath(QString::fromLatin1(accfin_table_file)), accfin_statements);
}
