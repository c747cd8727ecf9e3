// Times the saving of sales deliveries as the delivery screen saves them against the same rows inserted
// by plain SQL straight into the database, and how the time of a delivery line grows with the number of
// receipt layers of its item. Every path runs the stock triggers: each line is taken out of the oldest
// layers first, with its deduction rows, ledger rows and the delivery's receivable.
//
//   build-x/bench/bench_delivery [database.fdb [deliveries]]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark works
// on fresh copies of it in a temporary folder. Each copy first gets kLayers receipt layers of one piece
// in WH01 spread over the first kItems items. The second argument takes fewer deliveries than the 100 of
// the measurement (of kLines lines each), for a quick look. Prints the times and the lines
//   RATE delivery_lines_per_s <lines per second through the screen's path>
//   RATIO delivery_posting <screen's path time / direct time>
//   GROWTH consume_layers <time per line with 10,000 layers of the item / with 10>
//
// The screen's path, per delivery: the delivery's document session on dm_master1's datasets, each line
// typed and confirmed through the delivery's line checks (with its stock test against SP_GETWHQTY), then
// the save (month lock, the stock test of every item and warehouse, the number, the lines' keys and one
// server time in one request, header and lines as statements with marks in one request). The direct path
// inserts the rows the first path stored, with prepared statements, one transaction per delivery.

#include "bench/bench_login.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "bench/direct_copy.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/server/dm_server.h"
#include "modules/sales/sales_documents_rules.h"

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

constexpr int kDefaultDeliveries = 100;
constexpr int kLines = 100;
constexpr int kItems = 4;
constexpr int kLayers = 20000;
constexpr double kLineQty = 1.5; // each line crosses a layer boundary every other line
constexpr int kGrowthLines = 200;

// The first count valid items; the benchmark keeps their stock in pieces in WH01.
QStringList bench_items(QSqlDatabase db, int count)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select first %1 itemno from qxitem where status<>'X' order by itemno")
                    .arg(count)))
        throw AppError(q.lastError().text());
    QStringList items;
    while (q.next())
        items << q.value(0).toString().trimmed();
    if (items.size() < count)
        throw AppError(QStringLiteral("The database has fewer than %1 valid items").arg(count));
    return items;
}

// One goods receipt of layers lines of qty pieces of itemNo at price 1 + i/1000 into WH01, each line its
// own layer, the oldest first; one transaction.
void receive_layers(QSqlDatabase db, const QString &itemNo, int layers, int qty = 1)
{
    if (!db.transaction())
        throw AppError(db.lastError().text());
    exec(db,
         QStringLiteral(
             "execute block as declare i integer = 0; declare k varchar(15); declare l varchar(15);"
             " declare v varchar(15); begin"
             " select first 1 vendorid from vendor order by vendorid into :v;"
             " select tkeyno from genkeyno('genno') into :k;"
             " insert into stockinh (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
             "OTAMT,"
             "  ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (:k, 'SI', 'R' || :k, current_date - 1, :v, 'v',"
             "  0, 0, 0, 0, 'O', 'BENCH');"
             " while (i < %2) do begin"
             "  select tkeyno from genkeyno('genno') into :l;"
             "  insert into stockinl (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY,"
             "   UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, STATUS, FIRSTUPDATE, FIRSTSTAFF) values (:k, :i + 1, "
             "'%1',"
             "   'x', 'PCS', 'WH01', %3, 'PCS', %3, 1 + :i / 1000e0, %3, :l, :l, 'O',"
             "   dateadd(:i millisecond to timestamp '2020-01-01 00:00:00'), 'BENCH');"
             "  i = i + 1;"
             " end end")
             .arg(itemNo)
             .arg(layers)
             .arg(qty));
    if (!db.commit())
        throw AppError(db.lastError().text());
}

void set(TdbOClientDataset *ds, const char *field, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(field))->setValue(value);
}

// One delivery through the document session, as the delivery screen makes and saves a new one.
void save_delivery_as_screen(TDocumentSession &session, int delivery, const QString &custId,
                             const QStringList &items)
{
    session.Open(TDocumentSession::omNew);
    session.SetHeader(QStringLiteral("CUSTID"), custId);
    session.SetHeader(QStringLiteral("CUSTCNAME"), QStringLiteral("bench"));
    for (int i = 0; i < kLines; ++i) {
        const QString itemNo = items.at((delivery * kLines + i) % items.size());
        session.NewLine();
        TdbOClientDataset *l = &session.Lines();
        set(l, "ITEMNO", itemNo);
        set(l, "ITEMCNAME", itemNo);
        set(l, "WHVNO", QStringLiteral("WH01"));
        set(l, "WHCNAME", QStringLiteral("WH01"));
        set(l, "WHUNITNO", QStringLiteral("PCS"));
        set(l, "UNITNO", QStringLiteral("PCS"));
        set(l, "UNITQTY", kLineQty);
        set(l, "UNITPRICE", 9.5);
        set(l, "YWUSER", QStringLiteral("BENCH"));
        session.ConfirmLine(); // the delivery's line checks and its stock test
    }
    session.Save();
}

QString summary(QSqlDatabase db)
{
    return scalar(db,
                  QStringLiteral("select (select count(*) from salel) || '/' || (select count(*) from salem) "
                                 "|| '/' || (select count(*) from whl where qty<0) || '/' || "
                                 "(select count(*) from arh where sourceno starting with 'SO') || '/' || "
                                 "(select cast(sum(qty) as numeric(18,4)) from whh) from rdb$database"));
}

// Milliseconds per delivery line of small quantities of itemNo inserted straight, one delivery of
// kGrowthLines lines each in its own transaction per line.
double ms_per_line(QSqlDatabase db, const QString &itemNo, const QString &custId, int run)
{
    const QString key = QStringLiteral("GR%1").arg(run);
    exec(db, QStringLiteral(
                 "insert into saleh (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT,"
                 " ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values ('%1', 'SO', 'SOGR%2', current_date, '%3',"
                 " 'c', 0, 0, 0, 0, 'O', 'BENCH')")
                 .arg(key)
                 .arg(run)
                 .arg(custId));
    QSqlQuery line(db);
    if (!line.prepare(
            QStringLiteral("insert into salel (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY,"
                           " UNITNO, QTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, STATUS, FIRSTSTAFF)"
                           " values (?, ?, ?, 'x', 'WH01', 'PCS', ?, 'PCS', ?, 0, 0, 0, ?, 'O', 'BENCH')")))
        throw AppError(line.lastError().text());
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= kGrowthLines; ++i) {
        // Half a piece each: every twentieth line finishes a layer and starts the next.
        exec_bound(line, {key, i, itemNo, 0.5, 0.5, QStringLiteral("%1L%2").arg(key).arg(i)});
    }
    return ms(t) / kGrowthLines;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr,
                     "usage: bench_delivery <database.fdb> [deliveries] (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    const int deliveries = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : kDefaultDeliveries;
    QTemporaryDir dir;
    const QString screenPath = dir.filePath(QStringLiteral("screen.fdb"));
    const QString directPath = dir.filePath(QStringLiteral("direct.fdb"));
    const QString growthPath = dir.filePath(QStringLiteral("growth.fdb"));
    for (const QString &path : {screenPath, directPath, growthPath}) {
        if (!QFile::copy(source, path)) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
            return 2;
        }
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    try {
        // The same stock on both copies: kLayers layers of one piece over kItems items.
        QStringList items;
        QString custId;
        for (const QString &path : {screenPath, directPath}) {
            {
                QSqlDatabase db = open_direct(QStringLiteral("setup"), path);
                items = bench_items(db, kItems);
                custId = scalar(db, QStringLiteral("select first 1 custid from customer order by custid"));
                for (const QString &itemNo : items)
                    receive_layers(db, itemNo, kLayers / kItems);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        }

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
        const QString token = bench_log_in(screenPath, server->ListeningPort(), "bench-key");
        for (TdbOClientConnection *c :
             {zdm->client_connection, m1->client_connection, ac->client_connection}) {
            c->Server = QStringLiteral("127.0.0.1");
            c->Port = port;
            c->ConnectionKey = "bench-key";
            c->SessionToken = token;
        }
        rvglobal1().setUserCode(QStringLiteral("BENCH"));
        server_timestamp(); // the framework module's connection is open before the clock starts

        QElapsedTimer t;
        t.start();
        {
            TSaleState state;
            const TDocumentDefinition def = sale_document(&state);
            TDocumentSession session(def);
            for (int d = 0; d < deliveries; ++d) {
                state.Stock = TStockTally(); // a new delivery window
                save_delivery_as_screen(session, d, custId, items);
            }
        }
        const double screenMs = ms(t);

        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();

        QSqlDatabase screenDb = open_direct(QStringLiteral("screen"), screenPath);
        QSqlDatabase direct = open_direct(QStringLiteral("direct"), directPath);
        const double directMs = copy_documents(
            screenDb, direct, QStringLiteral("select * from saleh order by keyno"), QStringLiteral("saleh"),
            QStringLiteral("select * from salel order by keyno, iseq"), QStringLiteral("salel"), deliveries,
            deliveries * kLines);

        const QString screenSummary = summary(screenDb);
        const QString directSummary = summary(direct);
        if (screenSummary != directSummary)
            throw AppError(
                QStringLiteral("the copies differ: %1 against %2").arg(screenSummary, directSummary));

        // Growth: the same lines against an item of 10 layers and one of 10,000.
        QSqlDatabase growth = open_direct(QStringLiteral("growth"), growthPath);
        const QStringList growthItems = bench_items(growth, 2);
        // Layers of ten pieces on both: the lines cross layers alike, only the number of layers differs.
        receive_layers(growth, growthItems.at(0), 10, 10);
        receive_layers(growth, growthItems.at(1), 10000, 10);
        const QString growthCust =
            scalar(growth, QStringLiteral("select first 1 custid from customer order by custid"));
        ms_per_line(growth, growthItems.at(1), growthCust, 0); // warm
        const double few = ms_per_line(growth, growthItems.at(0), growthCust, 1);
        const double many = ms_per_line(growth, growthItems.at(1), growthCust, 2);

        const int total = deliveries * kLines;
        std::printf(
            "deliveries: %d of %d lines from %d layers (lines/deductions/ledger/receivables/on hand: %s)\n",
            deliveries, kLines, kLayers, qPrintable(screenSummary));
        std::printf("screen's path %.1f ms, direct %.1f ms\n", screenMs, directMs);
        std::printf("per line: %.3f ms with 10 layers, %.3f ms with 10000 layers\n", few, many);
        std::printf("RATE delivery_lines_per_s %.0f\n", total / (screenMs / 1000.0));
        std::printf("RATIO delivery_posting %.3f\n", screenMs / directMs);
        std::printf("GROWTH consume_layers %.3f\n", many / few);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
