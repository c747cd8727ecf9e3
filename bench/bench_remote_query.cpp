// Times requests through the embedded server against the same SQL run directly with QtSql.
//
//   build-x/bench/bench_remote_query [database.fdb]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark
// works on a copy of it in a temporary folder. Prints the times and the lines
//   RATIO small <server time / direct time>          2,000 one-row queries
//   RATIO bulk <server time / direct time>           one query of 100,000 rows
//   RATIO bulk_packets <server time / direct time>   the same in packets of 1,000 rows
//   FIRST_PAGE_MS <ms>                               the first packet of that answer, as a list shows it
//   RATIO first_page <first page / direct whole fetch>
//   RATIO big_packets <packets time / streamed time>   a list of 1.6 million rows, fetched whole in
//                                                      packets of 1,000 rows against streamed at once

#include "bench/bench_login.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/server/dm_server.h"
#include "dataaccess/client/remote_query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSmallQueries = 2000;
constexpr int kBulkRows = 100000;
constexpr int kPacket = 1000;

QString small_sql(int i)
{
    return QStringLiteral("select N, T, F, D from BENCH_ROWS where N = %1").arg(i * 37 % kBulkRows);
}

const QString kBulkSql = QStringLiteral("select N, T, F, D from BENCH_ROWS order by N");
constexpr int kBigCopies = 16; // of the bulk rows: 1.6 million
const QString kBigSql = QStringLiteral("select a.N, a.T, a.F, a.D, b.N from BENCH_ROWS a cross join "
                                       "(select first 16 N from BENCH_ROWS order by N) b");

bool exec(QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

// Reads every value of every row, as the client dataset does with what it receives.
qint64 read_all(QSqlQuery &q)
{
    qint64 cells = 0;
    while (q.next()) {
        for (int i = 0; i < 4; ++i) {
            const QVariant v = q.value(i);
            cells += v.isValid() ? 1 : 0;
        }
    }
    return cells;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr, "usage: bench_remote_query <database.fdb> (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.fdb"));
    if (!QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 2;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("direct"));
        db.setDatabaseName(path);
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 2;
        }
        if (!exec(db, QStringLiteral("create table BENCH_ROWS (N integer not null primary key, "
                                     "T varchar(40), F double precision, D date)"))
            || !exec(db,
                     QStringLiteral("execute block as declare i integer = 0; begin "
                                    "while (i < %1) do begin "
                                    "insert into BENCH_ROWS values (:i, 'row number ' || :i, :i * 1.25, "
                                    "dateadd(mod(:i, 3000) day to date '2020-01-01')); i = i + 1; end end")
                         .arg(kBulkRows))
            // the server's workers read as the program's database user
            || !exec(db, QStringLiteral("grant select on BENCH_ROWS to WOLAN")))
            return 2;
    }
    QSqlDatabase direct = QSqlDatabase::database(QStringLiteral("direct"));

    Tfrm_server server;
    server.DatabaseFile = path;
    server.PortText = QStringLiteral("0");
    server.ConnectionKey = "bench-key";
    server.Settings.ConnectPauseMs = 0;
    try {
        server.DataModuleCreate();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "server: %s\n", e.what());
        return 2;
    }
    TdbOClientConnection conn;
    conn.Server = QStringLiteral("127.0.0.1");
    conn.Port = QString::number(server.ListeningPort());
    conn.ConnectionKey = "bench-key";
    conn.SessionToken = bench_log_in(path, server.ListeningPort(), "bench-key");
    TdbOClientDataset ds;

    try {
        // Warm both paths: connection, handshake, caches.
        run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, small_sql(1));
        {
            QSqlQuery q(direct);
            q.exec(small_sql(1));
            read_all(q);
        }

        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kSmallQueries; ++i) {
            QSqlQuery q(direct);
            q.setForwardOnly(true);
            q.exec(small_sql(i));
            read_all(q);
        }
        const double smallDirect = ms(t);
        t.start();
        for (int i = 0; i < kSmallQueries; ++i) {
            run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, small_sql(i));
            if (ds.RecordCount() != 1)
                throw AppError(QStringLiteral("one-row query gave %1 rows").arg(ds.RecordCount()));
        }
        const double smallServer = ms(t);

        t.start();
        {
            QSqlQuery q(direct);
            q.setForwardOnly(true);
            q.exec(kBulkSql);
            read_all(q);
        }
        const double bulkDirect = ms(t);
        t.start();
        run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, kBulkSql);
        const double bulkServer = ms(t);
        if (ds.RecordCount() != kBulkRows)
            throw AppError(QStringLiteral("bulk query gave %1 rows").arg(ds.RecordCount()));

        ds.Close();
        ds.setPacketSize(kPacket);
        t.start();
        run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, kBulkSql);
        const double firstPage = ms(t);
        if (ds.RecordCount() != kPacket)
            throw AppError(QStringLiteral("first packet gave %1 rows").arg(ds.RecordCount()));
        ds.FetchAll();
        const double packetServer = ms(t);
        if (ds.RecordCount() != kBulkRows)
            throw AppError(QStringLiteral("packet query gave %1 rows").arg(ds.RecordCount()));
        ds.Close();

        // A list of 1.6 million rows: streamed whole, then in packets (the server fills the packet file
        // while the client fetches the pages).
        ds.setPacketSize(0);
        t.start();
        run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, kBigSql);
        const double bigStreamed = ms(t);
        if (ds.RecordCount() != kBulkRows * kBigCopies)
            throw AppError(QStringLiteral("big query gave %1 rows").arg(ds.RecordCount()));
        ds.Close();
        ds.setPacketSize(kPacket);
        t.start();
        run_remote_query(&conn, QStringLiteral("MetaSql"), &ds, kBigSql);
        ds.FetchAll();
        const double bigPackets = ms(t);
        if (ds.RecordCount() != kBulkRows * kBigCopies)
            throw AppError(QStringLiteral("big packet query gave %1 rows").arg(ds.RecordCount()));
        ds.Close();
        ds.setPacketSize(0);

        std::printf("small: %d queries, direct %.1f ms, server %.1f ms\n", kSmallQueries, smallDirect,
                    smallServer);
        std::printf("bulk: %d rows, direct %.1f ms, server %.1f ms, server in packets of %d %.1f ms\n",
                    kBulkRows, bulkDirect, bulkServer, kPacket, packetServer);
        std::printf("RATIO small %.3f\n", smallServer / smallDirect);
        std::printf("RATIO bulk %.3f\n", bulkServer / bulkDirect);
        std::printf("RATIO bulk_packets %.3f\n", packetServer / bulkDirect);
        std::printf("FIRST_PAGE_MS %.1f\n", firstPage);
        std::printf("RATIO first_page %.3f\n", firstPage / bulkDirect);
        std::printf("big: %d rows, streamed %.1f ms, in packets of %d %.1f ms\n", kBulkRows * kBigCopies,
                    bigStreamed, kPacket, bigPackets);
        std::printf("RATIO big_packets %.3f\n", bigPackets / bigStreamed);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
