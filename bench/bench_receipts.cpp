// Times the saving of goods receipts as the receipt screen saves them against the same rows inserted by
// plain SQL straight into the database. Both sides run the stock triggers (on hand, ledger, layers,
// payables); the difference is the client datasets, the keys and stamps they ask for and the server.
//
//   build-x/bench/bench_receipts [database.fdb [receipts]]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark
// works on two fresh copies of it in a temporary folder, one per path. The second argument takes fewer
// receipts than the 100 of the measurement, for a quick look. Prints the times and the lines
//   RATE receipt_lines_per_s <lines per second through the screen's path>
//   RATIO posting <screen's path time / direct time>
//
// The screen's path, per receipt of kLines lines: the receipt's document session on dm_master1's datasets,
// a new receipt (its key from next_key_no), each line typed and confirmed through the receipt's line
// checks, then the save: header checks with the month lock, the number, the lines' keys as one block and
// one server time for every stamp drawn in one request (draw_save_start), and the header's and lines' rows
// sent as one ExecCacheSQL request of statements with marks, which the server prepares once per text. The direct path inserts the rows the first path stored, with prepared
// statements, one transaction per receipt.

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "modules/vendor_item_document.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kDefaultReceipts = 100;
constexpr int kLines = 100;

struct Item
{
    QString itemNo, name, guige, whvno, whcname, unitNo, unitName;
    double price = 0;
};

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

QString scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        throw AppError(QStringLiteral("%1: %2").arg(sql, q.lastError().text()));
    return q.value(0).toString();
}

void set(TdbOClientDataset *ds, const char *field, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(field))->setValue(value);
}

// The vendor and the items the lines cycle through, read through the server as the screen's lookups are.
QString load_vendor(QString *name)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), zdm_master->cds_query1,
                     QStringLiteral("select vendorid, cname from vendor where status<>'X' order by vendorid"));
    if (zdm_master->cds_query1->IsEmpty())
        throw AppError(QStringLiteral("The database has no vendor"));
    *name = zdm_master->cds_query1->FieldByName(QStringLiteral("cname"))->asString();
    return zdm_master->cds_query1->FieldByName(QStringLiteral("vendorid"))->asString();
}

QList<Item> load_items()
{
    TdbOClientDataset *ds = zdm_master->cds_query1;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), ds,
                     QStringLiteral(" select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,"
                                    "b.vendorunitprice from QXITEM b where b.status<>'X' and b.whvno<>'' "
                                    "and b.unitvno<>'' order by b.itemno"));
    QList<Item> items;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Item it;
        it.itemNo = ds->FieldByName(QStringLiteral("itemno"))->asString();
        it.name = ds->FieldByName(QStringLiteral("cname"))->asString();
        it.guige = ds->FieldByName(QStringLiteral("guige"))->asString();
        it.whvno = ds->FieldByName(QStringLiteral("whvno"))->asString();
        it.whcname = ds->FieldByName(QStringLiteral("whcname"))->asString();
        it.unitNo = ds->FieldByName(QStringLiteral("unitvno"))->asString();
        it.unitName = ds->FieldByName(QStringLiteral("unitcname"))->asString();
        it.price = ds->FieldByName(QStringLiteral("vendorunitprice"))->asFloat();
        items << it;
    }
    if (items.isEmpty())
        throw AppError(QStringLiteral("The database has no item with a warehouse and a unit"));
    return items;
}

// One receipt through the document session, as the receipt screen makes and saves a new receipt: the
// lines typed and confirmed with the receipt's own checks, then the save (month lock, number, the lines'
// keys in one block, one server time, header and lines in one request).
void save_receipt_as_screen(TDocumentSession &session, int receipt, const QString &vendorId,
                            const QString &vendorName, const QList<Item> &items)
{
    const QDate today = QDate::currentDate();
    session.Open(TDocumentSession::omNew);
    session.SetHeader(QStringLiteral("VENDORID"), vendorId);
    session.SetHeader(QStringLiteral("VENDORCNAME"), vendorName);

    for (int i = 1; i <= kLines; ++i) {
        const Item &it = items.at((receipt * kLines + i) % items.size());
        session.NewLine();
        TdbOClientDataset *l = &session.Lines();
        set(l, "BUYUSER", QStringLiteral("BENCH"));
        set(l, "ITEMNO", it.itemNo);
        set(l, "ITEMCNAME", it.name);
        set(l, "GUIGE", it.guige);
        set(l, "WHVNO", it.whvno);
        set(l, "WHCNAME", it.whcname);
        set(l, "WHUNITNO", it.unitNo);
        set(l, "UNITNO", it.unitNo);
        set(l, "UNITNAME", it.unitName);
        set(l, "PICI", QStringLiteral("B%1").arg(receipt));
        set(l, "REMARK", QString());
        set(l, "PRODDATE", QDateTime(today, QTime()));
        set(l, "UNITQTY", 1.0 + (i % 7));
        set(l, "UNITPRICE", it.price > 0 ? it.price : 1.25);
        session.ConfirmLine(); // the receipt's line checks compute QTY and AMOUNT
    }
    session.Save();
}

// The stored rows of a table, every column, in key order; *columns gets the column names.
QList<QVariantList> stored_rows(QSqlDatabase db, const QString &table, const QString &order, QStringList *columns)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from %1 order by %2").arg(table, order)))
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

QString insert_sql(const QString &table, const QStringList &columns)
{
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

void exec_bound(QSqlQuery &q, const QVariantList &row)
{
    for (int i = 0; i < row.size(); ++i)
        q.bindValue(i, row.at(i));
    if (!q.exec())
        throw AppError(q.lastError().text());
}

// What both copies must agree on after the run.
QString summary(QSqlDatabase db)
{
    return scalar(db, QStringLiteral("select (select count(*) from stockinl) || '/' || (select count(*) from whm) "
                                     "|| '/' || (select count(*) from whl) || '/' || "
                                     "(select count(*) from aph where sourceno starting with 'SI') || '/' || "
                                     "(select cast(sum(qty) as numeric(18,4)) from whh) from rdb$database"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source = argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "usage: bench_receipts <database.fdb> [receipts] (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    const int receipts = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : kDefaultReceipts;
    QTemporaryDir dir;
    const QString screenPath = dir.filePath(QStringLiteral("screen.fdb"));
    const QString directPath = dir.filePath(QStringLiteral("direct.fdb"));
    for (const QString &path : {screenPath, directPath}) {
        if (!QFile::copy(source, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return 2;
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    try {
        // The program's data modules and its server, pointed at each other as login does.
        auto zdm = std::make_unique<Tzdm_master>(nullptr, dir.filePath(QStringLiteral("qxclientinfo.ini")));
        auto server = std::make_unique<Tfrm_server>();
        auto ac = std::make_unique<Tdm_masterac>();
        auto m1 = std::make_unique<Tdm_master1>();
        server->DatabaseFile = screenPath;
        server->PortText = QStringLiteral("0");
        server->ConnectionKey = "bench-key";
        server->Today = QDate::currentDate();
        server->DataModuleCreate();
        const QString port = QString::number(server->ListeningPort());
        for (TdbOClientConnection *c : {zdm->client_connection, m1->client_connection, ac->client_connection}) {
            c->Server = QStringLiteral("127.0.0.1");
            c->Port = port;
            c->ConnectionKey = "bench-key";
        }
        rvglobal1().setUserCode(QStringLiteral("BENCH"));

        QString vendorName;
        const QString vendorId = load_vendor(&vendorName);
        const QList<Item> items = load_items();
        server_timestamp(); // the framework module's connection is open before the clock starts

        QElapsedTimer t;
        t.start();
        {
            TDocumentSession session(stockin_document());
            for (int r = 0; r < receipts; ++r)
                save_receipt_as_screen(session, r, vendorId, vendorName, items);
        }
        const double screenMs = ms(t);

        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();

        // The rows the screen's path stored, inserted again into the second copy.
        QStringList headerColumns, lineColumns;
        QList<QVariantList> headers, lines;
        QSqlDatabase screenDb = open_direct(QStringLiteral("screen"), screenPath);
        headers = stored_rows(screenDb, QStringLiteral("stockinh"), QStringLiteral("keyno"), &headerColumns);
        lines = stored_rows(screenDb, QStringLiteral("stockinl"), QStringLiteral("keyno, iseq"), &lineColumns);
        if (headers.size() != receipts || lines.size() != receipts * kLines)
            throw AppError(QStringLiteral("the screen's path stored %1 receipts and %2 lines")
                               .arg(headers.size())
                               .arg(lines.size()));

        QSqlDatabase direct = open_direct(QStringLiteral("direct"), directPath);
        scalar(direct, QStringLiteral("select count(*) from stockinh")); // connection warm, as the server's was
        const int headerKey = int(headerColumns.indexOf(QStringLiteral("KEYNO")));
        const int lineKey = int(lineColumns.indexOf(QStringLiteral("KEYNO")));
        const QString headerSql = insert_sql(QStringLiteral("stockinh"), headerColumns);
        const QString lineSql = insert_sql(QStringLiteral("stockinl"), lineColumns);
        t.start();
        qsizetype next = 0;
        for (const QVariantList &header : headers) {
            if (!direct.transaction())
                throw AppError(direct.lastError().text());
            {
                // Prepared inside the transaction, so that every statement runs in it.
                QSqlQuery insertHeader(direct), insertLine(direct);
                if (!insertHeader.prepare(headerSql) || !insertLine.prepare(lineSql))
                    throw AppError(direct.lastError().text());
                exec_bound(insertHeader, header);
                while (next < lines.size() && lines.at(next).at(lineKey) == header.at(headerKey))
                    exec_bound(insertLine, lines.at(next++));
            }
            if (!direct.commit())
                throw AppError(direct.lastError().text());
        }
        if (next != lines.size())
            throw AppError(QStringLiteral("lines left without their receipt"));
        const double directMs = ms(t);

        const QString screenSummary = summary(screenDb);
        const QString directSummary = summary(direct);
        if (screenSummary != directSummary)
            throw AppError(QStringLiteral("the copies differ: %1 against %2").arg(screenSummary, directSummary));

        const int total = receipts * kLines;
        std::printf("receipts: %d of %d lines (lines/layers/ledger/payables/on hand: %s)\n", receipts, kLines,
                    qPrintable(screenSummary));
        std::printf("screen's path %.1f ms, direct %.1f ms\n", screenMs, directMs);
        std::printf("RATE receipt_lines_per_s %.0f\n", total / (screenMs / 1000.0));
        std::printf("RATIO posting %.3f\n", screenMs / directMs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
