// Times the saving of payments as the payables screen saves them against the same rows inserted by plain
// SQL straight into the database. Both paths run the money triggers: each payment line takes its amount
// from its cash account (refused below zero) and raises its payable's paid amount.
//
//   build-x/bench/bench_payments [database.fdb [payables]]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark works
// on fresh copies of it in a temporary folder. Each copy first gets kAccounts cash accounts, each with one
// opening movement. The measurement pays kPayables payables of kLines lines each (10,000 lines), line i
// from account i mod kAccounts; the second argument takes fewer payables for a quick look. Prints
//   RATE payment_lines_per_s <lines per second through the screen's path>
//   RATIO payment_posting <screen's path time / direct time>
//   RATIO payment_save <the screen's saves alone / direct time>
// The second ratio leaves out the typing of the lines, where every confirmed payment reads its account's
// balance from the server (one request per line).
//
// The screen's path, per payable: its document session on dm_master1's datasets, each line typed and
// confirmed through the payment's line checks (its account's balance read from the server with every
// payment of the window from that account), then the save (the header checks, every account of the
// window read again, the number, the lines' keys and one server time in one request, header and lines as
// statements with marks in one request, the paid amount left to the database). The direct path inserts
// the rows the first path stored, with prepared statements, one transaction per payable.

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
#include "modules/money/payables_receivables_rules.h"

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

constexpr int kDefaultPayables = 100;
constexpr int kLines = 100;
constexpr int kAccounts = 100;
constexpr double kOpening = 1000000;
constexpr double kLineAmount = 1.25;

QString account_no(int i)
{
    return QStringLiteral("BENCH%1").arg(i, 3, 10, QLatin1Char('0'));
}

// kAccounts accounts, each receiving kOpening by one movement (the database moves the balance); one
// transaction.
void open_accounts(QSqlDatabase db)
{
    if (!db.transaction())
        throw AppError(db.lastError().text());
    exec(db,
         QStringLiteral("execute block as declare i integer = 0; declare k varchar(15); begin"
                        " while (i < %1) do begin"
                        "  select tkeyno from genkeyno('genno') into :k;"
                        "  insert into cashh (KEYNO, ACCNO, ACCGLR, AMOUNT, ACCKHDATE, STATUS, FIRSTSTAFF)"
                        "   values (:k, 'BENCH' || lpad(:i, 3, '0'), 'B', 0, current_date, 'O', 'BENCH');"
                        "  insert into cashl (KEYNO, ISEQ, BOOKDATE, AMOUNT, VUSENAME, STATUS, FIRSTSTAFF)"
                        "   values (:k, 1, current_date, %2, 'BENCH', 'O', 'BENCH');"
                        "  i = i + 1;"
                        " end end")
             .arg(kAccounts)
             .arg(kOpening, 0, 'f', 2));
    if (!db.commit())
        throw AppError(db.lastError().text());
}

// One payable paid in kLines lines through the document session, as the payables screen makes and saves
// a new one; the time of its save is added to saveMs.
void save_payable_as_screen(TMoneyState &state, TDocumentSession &session, int payable, double &saveMs)
{
    state.Pending.Clear(); // a new window
    session.Open(TDocumentSession::omNew);
    session.SetHeader(QStringLiteral("VENDORID"), QStringLiteral("BENCH"));
    session.SetHeader(QStringLiteral("AMOUNT"), kLines * kLineAmount);
    for (int i = 0; i < kLines; ++i) {
        session.NewLine();
        session.SetLine(QStringLiteral("FROMACCNO"), account_no((payable * kLines + i) % kAccounts));
        session.SetLine(QStringLiteral("PAIDAMT"), kLineAmount);
        session.SetLine(QStringLiteral("VUSENAME"), QStringLiteral("BENCH"));
        session.ConfirmLine(); // the payment's checks and its account's balance test
    }
    QElapsedTimer t;
    t.start();
    save_money(session);
    saveMs += ms(t);
}

QString summary(QSqlDatabase db)
{
    return scalar(
        db, QStringLiteral("select (select count(*) from apl where vusename='BENCH') || '/' || "
                           "(select cast(sum(paidamt) as numeric(18,4)) from aph where vendorid='BENCH') "
                           "|| '/' || (select cast(sum(amount) as numeric(18,4)) from cashh where accno "
                           "starting with 'BENCH') from rdb$database"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr,
                     "usage: bench_payments <database.fdb> [payables] (or set WOLAN_TEST_DB_TEMPLATE)\n");
        return 2;
    }
    const int payables = argc > 2 ? qMax(1, QByteArray(argv[2]).toInt()) : kDefaultPayables;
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
        for (const QString &path : {screenPath, directPath}) {
            {
                QSqlDatabase db = open_direct(QStringLiteral("setup"), path);
                open_accounts(db);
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
        double saveMs = 0;
        {
            TMoneyState state;
            const TDocumentDefinition def = money_document(payable_kind(), &state);
            TDocumentSession session(def);
            for (int p = 0; p < payables; ++p)
                save_payable_as_screen(state, session, p, saveMs);
        }
        const double screenMs = ms(t);

        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();

        QSqlDatabase screenDb = open_direct(QStringLiteral("screen"), screenPath);
        QSqlDatabase direct = open_direct(QStringLiteral("direct"), directPath);
        const double directMs = copy_documents(
            screenDb, direct, QStringLiteral("select * from aph where vendorid='BENCH' order by keyno"),
            QStringLiteral("aph"),
            QStringLiteral("select l.* from apl l join aph h on h.keyno=l.keyno where h.vendorid='BENCH' "
                           "order by l.keyno, l.iseq"),
            QStringLiteral("apl"), payables, payables * kLines);

        const QString screenSummary = summary(screenDb);
        const QString directSummary = summary(direct);
        if (screenSummary != directSummary)
            throw AppError(
                QStringLiteral("the copies differ: %1 against %2").arg(screenSummary, directSummary));

        const int total = payables * kLines;
        std::printf("payables: %d of %d lines over %d accounts (lines/paid/accounts' balance: %s)\n",
                    payables, kLines, kAccounts, qPrintable(screenSummary));
        std::printf("screen's path %.1f ms (saves %.1f ms), direct %.1f ms\n", screenMs, saveMs, directMs);
        std::printf("RATE payment_lines_per_s %.0f\n", total / (screenMs / 1000.0));
        std::printf("RATIO payment_posting %.3f\n", screenMs / directMs);
        std::printf("RATIO payment_save %.3f\n", saveMs / directMs);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
