// Times the stock query and the stock detail report through the program's request server against the same
// SELECT run straight on the database with QtSql.
//
//   build-x/bench/bench_stock_query [database.fdb]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark works
// on a copy of it in a temporary folder, which first gets 20,000 items in 3 warehouses: their on-hand
// rows, one open receipt layer per item and warehouse, and 500,000 ledger rows over the last year
// (written straight into the stock tables, as the posting procedures write them). Then, each timed
// several times and the best run kept:
//   - the stock query for one item's code (SP_WHQUERY with a pattern that matches one item),
//   - the stock query for all items,
//   - the stock detail report (SP_WHDETAIL) of one month.
// Prints
//   MS stock_query_one_item <milliseconds through the server>
//   RATIO stock_query <server time / direct time, all items>
//   RATIO stock_detail_month <server time / direct time>

#include "bench/bench_login.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/server/dm_server.h"
#include "modules/stock/stock_query_rules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kItems = 20000;
constexpr int kWarehouses = 3;
constexpr int kLedgerRows = 500000;
constexpr int kRuns = 5;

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

void exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw AppError(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text()));
}

// The items, their on-hand rows and layers, and the ledger, in a few execute blocks.
void fill_stock(QSqlDatabase db)
{
    if (!db.transaction())
        throw AppError(db.lastError().text());
    exec(db,
         QStringLiteral(
             "execute block as declare i integer = 0; declare w integer; declare k varchar(15); begin"
             " while (i < %1) do begin"
             "  insert into qxitem (itemno, cname, ename, guige, unitvno, unitcname, weight, status)"
             "   values ('B' || lpad(:i, 6, '0'), '物品' || :i, 'item ' || :i, 'G', 'PCS', '个', 1, 'O');"
             "  w = 1;"
             "  while (w <= %2) do begin"
             "   k = 'K' || lpad(:i, 6, '0') || :w;"
             "   insert into whh (keyno, itemno, whvno, qty) values (:k, 'B' || lpad(:i, 6, '0'), 'BW' || "
             ":w, 10);"
             "   insert into whm (keyno, bookdate, itemno, whvno, inqty, useqty, chaqty, vendorid, unitprice,"
             "    sourceno, firstupdate, isopen, origin) values (:k, current_date - 300, 'B' || lpad(:i, 6, "
             "'0'),"
             "    'BW' || :w, 10, 0, 10, 'V00000001', 1.5 + :w, :k, current_timestamp - 300, 1, 'STOCKIN');"
             "   w = w + 1;"
             "  end"
             "  i = i + 1;"
             " end end")
             .arg(kItems)
             .arg(kWarehouses));
    exec(db, QStringLiteral("execute block as declare i integer = 0; begin"
                            " while (i < %1) do begin"
                            "  insert into whl (keyno, bookdate, itemno, prefixid, vendorcustid, qty, "
                            "unitprice, whvno, sourceno,"
                            "   kssourceno, remark, firstupdate, lastupdate) values ('L' || lpad(:i, 8, '0'),"
                            "   current_date - mod(:i, 365), 'B' || lpad(mod(:i, %2), 6, '0'), iif(mod(:i, "
                            "2) = 0, 'SI', 'SO'),"
                            "   iif(mod(:i, 2) = 0, 'V00000001', 'C000001'), iif(mod(:i, 2) = 0, 1, -1), 2, "
                            "'BW' || (1 + mod(:i, %3)),"
                            "   'S' || :i, 'S' || :i, 'R' || :i, current_timestamp, current_timestamp);"
                            "  i = i + 1;"
                            " end end")
                 .arg(kLedgerRows)
                 .arg(kItems)
                 .arg(kWarehouses));
    if (!db.commit())
        throw AppError(db.lastError().text());
    exec(db, QStringLiteral("set statistics index IX_WHL_BOOKDATE"));
}

// The best of kRuns runs of body, in milliseconds; rows receives the row count of the last run.
double best_ms(const std::function<int()> &body, int *rows)
{
    double best = 1e18;
    for (int r = 0; r < kRuns; ++r) {
        QElapsedTimer t;
        t.start();
        *rows = body();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

int direct_rows(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        throw AppError(QStringLiteral("%1: %2").arg(sql.left(200), q.lastError().text()));
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++rows;
    }
    return rows;
}

int server_rows(const QString &sql)
{
    TdbOClientDataset *q = zdm_master->cds_query1;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), q, sql);
    q->FetchAll();
    const int rows = q->RecordCount();
    q->Close();
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const QString source =
            argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
        if (source.isEmpty() || !QFile::exists(source))
            throw AppError(QStringLiteral("no database: give one or set WOLAN_TEST_DB_TEMPLATE"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stock.fdb"));
        if (!QFile::copy(source, path))
            throw AppError(QStringLiteral("cannot copy %1").arg(source));
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

        QSqlDatabase direct = open_direct(QStringLiteral("direct"), path);
        QElapsedTimer fill;
        fill.start();
        fill_stock(direct);
        std::printf("filled %d items, %d on-hand rows, %d ledger rows in %.1f s\n", kItems,
                    kItems * kWarehouses, kLedgerRows, double(fill.elapsed()) / 1000);

        auto zdm = std::make_unique<Tzdm_master>(nullptr, dir.filePath(QStringLiteral("qxclientinfo.ini")));
        auto server = std::make_unique<Tfrm_server>();
        auto ac = std::make_unique<Tdm_masterac>();
        auto m1 = std::make_unique<Tdm_master1>();
        server->DatabaseFile = path;
        server->PortText = QStringLiteral("0");
        server->ConnectionKey = "bench-key";
        server->Today = QDate::currentDate();
        server->DataModuleCreate();
        const QString port = QString::number(server->ListeningPort());
        const QString token = bench_log_in(path, server->ListeningPort(), "bench-key");
        for (TdbOClientConnection *c :
             {zdm->client_connection, m1->client_connection, ac->client_connection}) {
            c->Server = QStringLiteral("127.0.0.1");
            c->Port = port;
            c->ConnectionKey = "bench-key";
            c->SessionToken = token;
        }
        rvglobal1().setUserCode(QStringLiteral("BENCH"));

        const QString oneItem = whquery_sql(QStringLiteral("B012345"), QString(), QString(), false);
        const QString allItems = whquery_sql(QString(), QString(), QString(), false);
        const QDate today = QDate::currentDate();
        const QString month =
            whdetail_sql(today.addDays(-30), today, QStringLiteral("C"), QString(), QString(), false);

        int rows = 0, directCount = 0;
        const double oneServer = best_ms([&] { return server_rows(oneItem); }, &rows);
        const double oneDirect = best_ms([&] { return direct_rows(direct, oneItem); }, &directCount);
        std::printf("one item: %d rows, server %.1f ms, direct %.1f ms\n", rows, oneServer, oneDirect);
        const double allServer = best_ms([&] { return server_rows(allItems); }, &rows);
        const double allDirect = best_ms([&] { return direct_rows(direct, allItems); }, &directCount);
        std::printf("all items: %d rows (direct %d), server %.1f ms, direct %.1f ms\n", rows, directCount,
                    allServer, allDirect);
        const double monthServer = best_ms([&] { return server_rows(month); }, &rows);
        const double monthDirect = best_ms([&] { return direct_rows(direct, month); }, &directCount);
        std::printf("detail of a month: %d rows, server %.1f ms, direct %.1f ms\n", rows, monthServer,
                    monthDirect);

        std::printf("MS stock_query_one_item %.1f\n", oneServer);
        std::printf("RATIO stock_query %.3f\n", allServer / allDirect);
        std::printf("RATIO stock_detail_month %.3f\n", monthServer / monthDirect);
        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();
        direct.close();
    } catch (const AppError &e) {
        std::fprintf(stderr, "bench_stock_query: %s\n", qPrintable(e.message()));
        return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    return 0;
}
