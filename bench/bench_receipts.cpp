// Times the saving of goods receipts as the receipt screen saves them against the same rows inserted by
// plain SQL straight into the database. Both sides run the stock triggers (on hand, ledger, layers,
// payables); the difference is the client datasets, the keys and stamps they ask for and the server.
//
//   build-x/bench/bench_receipts [database.fdb [receipts [scale]]]
//
// The database defaults to $WOLAN_TEST_DB_TEMPLATE (made by `ctest -R testdb_build`); the benchmark
// works on two fresh copies of it in a temporary folder, one per path. The second argument takes another
// number of receipts than the 100 of the measurement (fewer for a quick look); "scale" after it leaves out
// the LOAD lines (200 receipts give the SCALE lines the lines they update). Prints the times and the lines
//   RATE receipt_lines_per_s <lines per second through the screen's path>
//   RATIO posting <screen's path time / direct time>
//   LOAD writers <n> saves_per_s <x> failed <k> p99_ms <p>
//   LOAD writers 8 long_statement 1 saves_per_s <x> failed <k> p99_ms <p>
//   LOAD writers 8 busy 4 saves_per_s <x> failed <k> p99_ms <p>
//   LOAD writers 8 beside_save 2000 saves_per_s <x> failed <k> p99_ms <p> max_ms <m>
//   LOAD writers 8 beside_save 24000 saves_per_s <x> failed <k> p99_ms <p> max_ms <m>
//   RATE save_2000_lines_s <seconds of one 2,000-line receipt's save>
//   SCALE receipt_lines 2000 / 10000 / 24000: <s> / <s> / <s> s
//   SCALE keyed_updates <n> s <seconds> status <answer's status>
// The LOAD lines are clerks saving at once: n connections, each on a thread of its own, send the saves of
// receipts of kLoadLines lines over the same kLoadItems items (made ready by the receipt's session
// beforehand, number, keys and stamps drawn) as the screen's one request each; saves_per_s counts the
// saves of all of them over the wall time, failed the saves the server refused, p99_ms the time within
// which 99 of 100 saves were answered (from sending to the answer). Afterwards the stock on
// hand of those items must equal what the stored receipts brought in. The long_statement line is the
// 8 writers again while one more connection sends a statement that runs kLongStatementMs through
// ExecSql, again and again from before the first save to after the last (each one must be stored). The
// busy line is the 8 writers again with the whole process (server and writers) pinned to two cores that
// kBusyLoops threads spinning all the while share: an office PC that also does other work. The beside_save
// line is the 8 writers on that busy PC while one more clerk saves receipts of kLargeLines lines over the
// same items back to back, from before the first of their saves to after the last (each must be stored);
// max_ms is the longest a writer's save waited for its answer. The beside_save 24000 line is the 8 writers
// (on the cores the benchmark was started on, no busy loops) beside receipts of kLargestLines lines, the
// largest save a screen sends (its keys drawn beforehand in blocks, as one block holds at most
// kKeyBlock). The save_2000_lines_s rate is the save of
// one such receipt through the screen's path on its own (the lines typed beforehand, not timed): the
// month lock, number, keys and server time drawn, then the one request. The receipt_lines SCALE line is
// the same for receipts of each of kReceiptScale lines: the time should grow in step with the lines.
// The keyed_updates SCALE lines are one request
// of n updates of receipt lines, each of one line by its key and each with a text of its own (its values
// written in it), as a workstation may send by hand: its time should grow in step with n.
//
// The screen's path, per receipt of kLines lines: the receipt's document session on dm_master1's datasets,
// a new receipt (its key from next_key_no), each line typed and confirmed through the receipt's line
// checks, then the save: header checks with the month lock, the number, the lines' keys as one block and
// one server time for every stamp drawn in one request (draw_save_start), and the header's and lines' rows
// sent as one ExecCacheSQL request of statements with marks, which the server prepares once per text. The
// direct path inserts the rows the first path stored, with prepared statements, one transaction per receipt.

#include "bench/bench_login.h"
#include "bench/direct_copy.h"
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
#include "dataaccess/client/server_clock.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "modules/purchasing/purchase_documents_rules.h"
#include "tests/support/busy_cores.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QThread>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kDefaultReceipts = 100;
constexpr int kLines = 100;
// The load: this many saves for every number of writers, receipts of kLoadLines lines over kLoadItems items.
constexpr int kLoadSaves = 200;
constexpr int kLoadLines = 20;
constexpr int kLoadItems = 4;
// The statement beside the writers of the long_statement line: a loop of this many milliseconds.
constexpr int kLongStatementMs = 5000;
// The busy loops on the server's two cores of the busy line.
constexpr int kBusyLoops = 4;
// The large receipt saved beside the writers, and how many of them are made ready for that.
constexpr int kLargeLines = 2000;
constexpr int kLargeSaves = 12;
// The largest receipt a screen's save sends, and how many of them are made ready to be saved beside.
constexpr int kLargestLines = 24000;
constexpr int kLargestSaves = 2;
// The most keys one block gives (GENKEYBLOCK): a save of more new lines has its keys drawn beforehand.
constexpr int kKeyBlock = 10000;
// The receipts of the receipt_lines SCALE line.
const QList<int> kReceiptScale = {2000, 10000, 24000};

struct Item
{
    QString itemNo, name, guige, whvno, whcname, unitNo, unitName;
    double price = 0;
};

double lookup_number(const QString &sql)
{
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), zdm_master->cds_query1, sql);
    return zdm_master->cds_query1->IsEmpty() ? 0.0 : zdm_master->cds_query1->Field(0)->asFloat();
}

void set(TdbOClientDataset *ds, const char *field, const QVariant &value)
{
    ds->FieldByName(QString::fromLatin1(field))->setValue(value);
}

// The vendor and the items the lines cycle through, read through the server as the screen's lookups are.
QString load_vendor(QString *name)
{
    run_remote_query(
        dm_master1->client_connection, QStringLiteral("MetaSql"), zdm_master->cds_query1,
        QStringLiteral("select vendorid, cname from vendor where status<>'X' order by vendorid"));
    if (zdm_master->cds_query1->IsEmpty())
        throw AppError(QStringLiteral("The database has no vendor"));
    *name = zdm_master->cds_query1->FieldByName(QStringLiteral("cname"))->asString();
    return zdm_master->cds_query1->FieldByName(QStringLiteral("vendorid"))->asString();
}

QList<Item> load_items()
{
    TdbOClientDataset *ds = zdm_master->cds_query1;
    run_remote_query(
        dm_master1->client_connection, QStringLiteral("MetaSql"), ds,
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

// A new receipt in the session with lines typed and confirmed with the receipt's own checks, as the
// receipt screen makes them: line i takes item(i), batch, quantity and price.
void type_receipt(TDocumentSession &session, const QString &vendorId, const QString &vendorName, int lines,
                  const std::function<const Item &(int)> &item, const QString &batch,
                  const std::function<double(int)> &qty, double price)
{
    const QDate today = QDate::currentDate();
    // More new lines than one block of keys holds: the lines carry their keys, drawn block by block.
    QStringList keys;
    if (lines > kKeyBlock)
        for (int drawn = 0; drawn < lines; drawn += kKeyBlock)
            keys += next_key_block(qMin(kKeyBlock, lines - drawn));
    session.Open(TDocumentSession::omNew);
    session.SetHeader(QStringLiteral("VENDORID"), vendorId);
    session.SetHeader(QStringLiteral("VENDORCNAME"), vendorName);
    for (int i = 1; i <= lines; ++i) {
        const Item &it = item(i);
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
        set(l, "PICI", batch);
        set(l, "REMARK", QString());
        set(l, "PRODDATE", QDateTime(today, QTime()));
        set(l, "UNITQTY", qty(i));
        set(l, "UNITPRICE", price > 0 ? price : (it.price > 0 ? it.price : 1.25));
        if (!keys.isEmpty()) {
            set(l, "SOURCENO", keys.at(i - 1));
            set(l, "WHLKEYNO", keys.at(i - 1));
        }
        session.ConfirmLine(); // the receipt's line checks compute QTY and AMOUNT
    }
}

// One receipt through the document session, as the receipt screen makes and saves a new receipt: the
// lines typed, then the save (month lock, number, the lines' keys in one block, one server time, header
// and lines in one request).
void save_receipt_as_screen(TDocumentSession &session, int receipt, const QString &vendorId,
                            const QString &vendorName, const QList<Item> &items)
{
    type_receipt(
        session, vendorId, vendorName, kLines,
        [&](int i) -> const Item & { return items.at((receipt * kLines + i) % items.size()); },
        QStringLiteral("B%1").arg(receipt), [](int i) { return 1.0 + (i % 7); }, 0);
    session.Save();
}

// The request of one receipt's save, made ready through the receipt's session as the screen makes it.
DboRequest prepared_receipt(TDocumentSession &session, int receipt, const QString &vendorId,
                            const QString &vendorName, const QList<Item> &items, int lines = kLoadLines)
{
    type_receipt(
        session, vendorId, vendorName, lines, [&](int i) -> const Item & { return items.at(i % kLoadItems); },
        QStringLiteral("L%1").arg(receipt), [](int i) { return 1.0 + (i % 3); }, 2.5);
    const TDocumentSession::TSaveRequest save = session.PrepareSave();
    session.Close();
    DboRequest request;
    request.FunctionCode = QStringLiteral("ExecCacheSQL");
    request.SQL = save.Statements;
    request.Params = save.Params;
    return request;
}

struct LoadResult
{
    double savesPerSecond = 0;
    int failed = 0;
    double p99Ms = 0;
    double maxMs = 0;
    QString firstFailure;
};

// The session of the benchmark's login, which every client connection joins.
QString g_session;

// n writers, each on its own thread and connection, send their share of the requests at once. With
// requests beside, one more connection sends them one after the other (the first of them again and again
// when there is one), from before the first save until the last one is answered; a failure of one counts
// among the failed.
LoadResult run_load(int writers, const QList<DboRequest> &requests, const QString &port,
                    const QByteArray &key, const QList<DboRequest> &beside = {})
{
    std::atomic<int> failed{0};
    QMutex mutex;
    QString firstFailure;
    std::vector<double> times;
    std::vector<QThread *> threads;
    for (int w = 0; w < writers; ++w) {
        threads.push_back(QThread::create([&, w] {
            TdbOClientConnection connection;
            connection.Server = QStringLiteral("127.0.0.1");
            connection.Port = port;
            connection.ConnectionKey = key;
            connection.SessionToken = g_session;
            for (qsizetype r = w; r < requests.size(); r += writers) {
                QElapsedTimer one;
                one.start();
                const DboAnswer answer = connection.request(requests.at(r));
                {
                    QMutexLocker lock(&mutex);
                    times.push_back(ms(one));
                }
                if (answer.Status == DBO_STATUS_OK)
                    continue;
                ++failed;
                QMutexLocker lock(&mutex);
                if (firstFailure.isEmpty())
                    firstFailure = answer.message();
            }
        }));
    }
    std::atomic<bool> writersDone{false}, started{false};
    QThread *besideThread = nullptr;
    std::atomic<int> besideSent{0};
    if (!beside.isEmpty()) {
        besideThread = QThread::create([&] {
            TdbOClientConnection connection;
            connection.Server = QStringLiteral("127.0.0.1");
            connection.Port = port;
            connection.ConnectionKey = key;
            connection.SessionToken = g_session;
            connection.TimeoutMs =
                600000; // a large save beside may take minutes where it grows as the square
            for (int i = 0; !writersDone; ++i) {
                if (beside.size() > 1 && i >= beside.size())
                    break; // every one made ready was sent
                started = true;
                const DboAnswer answer = connection.request(beside.at(beside.size() > 1 ? i : 0));
                ++besideSent;
                if (answer.Status == DBO_STATUS_OK)
                    continue;
                ++failed;
                QMutexLocker lock(&mutex);
                if (firstFailure.isEmpty())
                    firstFailure = QStringLiteral("beside: ") + answer.message();
            }
        });
        besideThread->start();
        while (!started)
            QThread::msleep(10);
        QThread::msleep(300); // it runs when the first save comes
    }
    // The server answers on this thread: it keeps its event loop running while the writers wait.
    QEventLoop loop;
    int running = writers;
    for (QThread *t : threads)
        QObject::connect(t, &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
    QElapsedTimer t;
    t.start();
    for (QThread *thread : threads)
        thread->start();
    loop.exec();
    const double elapsed = ms(t);
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    writersDone = true;
    if (besideThread) {
        besideThread->wait();
        delete besideThread;
        if (beside.size() > 1 && besideSent >= beside.size())
            std::printf("note: all %lld requests beside were sent before the writers ended\n",
                        static_cast<long long>(beside.size()));
    }
    LoadResult result;
    result.savesPerSecond = requests.size() / (elapsed / 1000.0);
    result.failed = failed;
    result.firstFailure = firstFailure;
    std::sort(times.begin(), times.end());
    if (!times.empty())
        result.maxMs = times.back();
    if (!times.empty())
        result.p99Ms = times.at(std::min(times.size() - 1, size_t(std::ceil(times.size() * 0.99)) - 1));
    return result;
}

// The program's data modules and its server on a database, pointed at each other as login does.
struct Program
{
    Program(const QString &ini, const QString &database)
    {
        zdm = std::make_unique<Tzdm_master>(nullptr, ini);
        server = std::make_unique<Tfrm_server>();
        ac = std::make_unique<Tdm_masterac>();
        m1 = std::make_unique<Tdm_master1>();
        server->DatabaseFile = database;
        server->PortText = QStringLiteral("0");
        server->ConnectionKey = "bench-key";
        server->Today = QDate::currentDate();
        server->DataModuleCreate();
        port = QString::number(server->ListeningPort());
        g_session = bench_log_in(database, server->ListeningPort(), "bench-key");
        for (TdbOClientConnection *c :
             {zdm->client_connection, m1->client_connection, ac->client_connection}) {
            c->Server = QStringLiteral("127.0.0.1");
            c->Port = port;
            c->ConnectionKey = "bench-key";
            c->SessionToken = g_session;
        }
        rvglobal1().setUserCode(QStringLiteral("BENCH"));
    }
    ~Program()
    {
        m1.reset();
        ac.reset();
        server.reset();
        zdm.reset();
    }

    std::unique_ptr<Tzdm_master> zdm;
    std::unique_ptr<Tfrm_server> server;
    std::unique_ptr<Tdm_masterac> ac;
    std::unique_ptr<Tdm_master1> m1;
    QString port;
};

// One load: how many writers, with the long statement beside them, with busy loops on the server's cores.
struct Load
{
    int writers = 1;
    bool withLong = false;
    int busyLoops = 0;
    int largeLines = 0; // receipts of this many lines saved beside
};
const QList<Load> kLoads = {{1},
                            {2},
                            {4},
                            {8},
                            {8, true},
                            {8, false, kBusyLoops},
                            {8, false, kBusyLoops, kLargeLines},
                            {8, false, 0, kLargestLines}};

// Each load of kLoads, each time loadSaves receipts made ready first and then sent at once.
QList<LoadResult> measure_load(const QString &port, const QString &vendorId, const QString &vendorName,
                               const QList<Item> &items, int loadSaves)
{
    const QList<Item> loadItems = items.mid(0, kLoadItems);
    if (loadItems.size() < kLoadItems)
        throw AppError(QStringLiteral("The database has fewer than %1 items").arg(kLoadItems));
    QStringList quotedItems;
    for (const Item &it : loadItems)
        quotedItems << quoted_str(it.itemNo);
    const QString inItems = quotedItems.join(QLatin1Char(','));
    auto onHand = [&] {
        return lookup_number(
            QStringLiteral("select coalesce(sum(qty),0) from whh where itemno in (%1)").arg(inItems));
    };
    auto received = [&] {
        return lookup_number(
            QStringLiteral("select coalesce(sum(qty),0) from stockinl where itemno in (%1)").arg(inItems));
    };
    // A loop of kLongStatementMs whatever the machine's speed, as a workstation may send one.
    DboRequest longStatement;
    longStatement.FunctionCode = QStringLiteral("ExecSql");
    longStatement.SQL = {
        QStringLiteral("execute block as declare t timestamp; begin t = cast('NOW' as timestamp); "
                       "while (datediff(millisecond from t to cast('NOW' as timestamp)) < %1) "
                       "do begin end end")
            .arg(kLongStatementMs)};
    QList<LoadResult> loads;
    for (const Load &l : kLoads) {
        const int writers = l.writers;
        const bool withLong = l.withLong;
        QList<DboRequest> requests;
        QList<DboRequest> beside;
        if (withLong)
            beside << longStatement;
        {
            TDocumentSession session(stockin_document());
            for (int r = 0; r < loadSaves; ++r)
                requests << prepared_receipt(session, r, vendorId, vendorName, loadItems);
            const int largeSaves = l.largeLines > kLargeLines ? kLargestSaves : kLargeSaves;
            for (int r = 0; l.largeLines > 0 && r < largeSaves; ++r)
                beside << prepared_receipt(session, loadSaves + r, vendorId, vendorName, loadItems,
                                           l.largeLines);
        }
        const double onHandBefore = onHand(), receivedBefore = received();
        LoadResult load;
        {
            const BusyCores busy(l.busyLoops);
            if (l.busyLoops > 0 && !busy.pinned())
                throw AppError(QStringLiteral("the process could not be pinned to two cores"));
            load = run_load(writers, requests, port, "bench-key", beside);
        }
        const double stored = received() - receivedBefore;
        const double moved = onHand() - onHandBefore;
        if (std::abs(moved - stored) > 0.00005)
            throw AppError(
                QStringLiteral("%1 writers: the stock on hand moved by %2, the stored receipts brought %3")
                    .arg(writers)
                    .arg(moved)
                    .arg(stored));
        if (load.failed > 0)
            std::printf("%d writers%s%s%s, first refusal: %s\n", writers,
                        withLong ? " beside a long statement" : "", l.largeLines ? " beside large saves" : "",
                        l.busyLoops ? " on busy cores" : "", qPrintable(load.firstFailure));
        loads << load;
    }
    return loads;
}

// One request of n keyed updates of receipt lines for each n of kScaleSizes: the seconds it took and the
// answer's status.
const QList<int> kScaleSizes = {5000, 10000, 20000};
struct Scale
{
    int n = 0;
    double seconds = 0;
    int status = 0;
};
QList<Scale> measure_scale(const QString &port)
{
    TdbOClientDataset *ds = zdm_master->cds_query1;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), ds,
                     QStringLiteral("select first %1 keyno, iseq from stockinl order by keyno, iseq")
                         .arg(kScaleSizes.last()));
    QList<std::pair<QString, int>> lines;
    for (ds->First(); !ds->Eof(); ds->Next())
        lines.append({ds->Field(0)->asString(), ds->Field(1)->asInteger()});
    ds->Close();
    TdbOClientConnection connection;
    connection.Server = QStringLiteral("127.0.0.1");
    connection.Port = port;
    connection.ConnectionKey = "bench-key";
    connection.SessionToken = g_session;
    connection.TimeoutMs = 600000;
    QList<Scale> out;
    for (const int n : kScaleSizes) {
        if (lines.size() < n)
            break;
        DboRequest request;
        request.FunctionCode = QStringLiteral("ExecCacheSQL");
        for (int i = 0; i < n; ++i)
            request.SQL << QStringLiteral(
                               "update STOCKINL set REMARK = 'scale %1' where KEYNO = %2 and ISEQ = %3")
                                   .arg(n)
                                   .arg(quoted_str(lines.at(i).first))
                                   .arg(lines.at(i).second)
                               + DBO_KEYED_ROW_MARK;
        QElapsedTimer t;
        t.start();
        const DboAnswer answer = connection.request(request);
        const double seconds = ms(t) / 1000.0;
        if (answer.Status != DBO_STATUS_OK)
            std::printf("%d keyed updates refused: %s\n", n, qPrintable(answer.message()));
        out.append({n, seconds, answer.Status});
    }
    return out;
}

// The stored rows of a table, every column, in key order; *columns gets the column names.
// What both copies must agree on after the run.
QString summary(QSqlDatabase db)
{
    return scalar(
        db, QStringLiteral("select (select count(*) from stockinl) || '/' || (select count(*) from whm) "
                           "|| '/' || (select count(*) from whl) || '/' || "
                           "(select count(*) from aph where sourceno starting with 'SI') || '/' || "
                           "(select cast(sum(qty) as numeric(18,4)) from whh) from rdb$database"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString source =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("WOLAN_TEST_DB_TEMPLATE");
    if (source.isEmpty() || !QFile::exists(source)) {
        std::fprintf(stderr,
                     "usage: bench_receipts <database.fdb> [receipts] (or set WOLAN_TEST_DB_TEMPLATE)\n");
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
        auto program =
            std::make_unique<Program>(dir.filePath(QStringLiteral("qxclientinfo.ini")), screenPath);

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
        program.reset();

        // The rows the screen's path stored, inserted again into the second copy.
        QSqlDatabase screenDb = open_direct(QStringLiteral("screen"), screenPath);
        QSqlDatabase direct = open_direct(QStringLiteral("direct"), directPath);
        const double directMs = copy_documents(
            screenDb, direct, QStringLiteral("select * from stockinh order by keyno"),
            QStringLiteral("stockinh"), QStringLiteral("select * from stockinl order by keyno, iseq"),
            QStringLiteral("stockinl"), receipts, receipts * kLines);

        const QString screenSummary = summary(screenDb);
        const QString directSummary = summary(direct);
        if (screenSummary != directSummary)
            throw AppError(
                QStringLiteral("the copies differ: %1 against %2").arg(screenSummary, directSummary));

        const int total = receipts * kLines;
        std::printf("receipts: %d of %d lines (lines/layers/ledger/payables/on hand: %s)\n", receipts, kLines,
                    qPrintable(screenSummary));
        std::printf("screen's path %.1f ms, direct %.1f ms\n", screenMs, directMs);
        std::printf("RATE receipt_lines_per_s %.0f\n", total / (screenMs / 1000.0));
        std::printf("RATIO posting %.3f\n", screenMs / directMs);

        // Clerks saving receipts of the same items at once, on the same database afterwards.
        screenDb = QSqlDatabase();
        direct = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("screen"));
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
        program = std::make_unique<Program>(dir.filePath(QStringLiteral("qxclientinfo.ini")), screenPath);
        // One large receipt's save alone, its lines typed first.
        double largeMs = 0;
        {
            TDocumentSession session(stockin_document());
            type_receipt(
                session, vendorId, vendorName, kLargeLines,
                [&](int i) -> const Item & { return items.at(i % items.size()); }, QStringLiteral("LARGE"),
                [](int i) { return 1.0 + (i % 5); }, 0);
            QElapsedTimer large;
            large.start();
            session.Save();
            largeMs = ms(large);
        }
        // Receipts of more and more lines, each saved alone.
        QList<double> receiptScale;
        for (const int lines : kReceiptScale) {
            TDocumentSession session(stockin_document());
            type_receipt(
                session, vendorId, vendorName, lines,
                [&](int i) -> const Item & { return items.at(i % items.size()); },
                QStringLiteral("SCALE%1").arg(lines), [](int i) { return 1.0 + (i % 5); }, 0);
            QElapsedTimer one;
            one.start();
            session.Save();
            receiptScale << ms(one) / 1000.0;
        }

        const bool scaleOnly = argc > 3 && QByteArray(argv[3]) == "scale";
        const QList<LoadResult> loads =
            scaleOnly ? QList<LoadResult>()
                      : measure_load(program->port, vendorId, vendorName, items,
                                     argc > 2 ? qMin(kLoadSaves, 8 * (receipts / 8 + 1)) : kLoadSaves);
        const QList<Scale> scale = measure_scale(program->port);
        program.reset();
        std::printf("RATE save_%d_lines_s %.2f\n", kLargeLines, largeMs / 1000.0);
        QStringList sizes, seconds;
        for (qsizetype i = 0; i < kReceiptScale.size(); ++i) {
            sizes << QString::number(kReceiptScale.at(i));
            seconds << QString::number(receiptScale.at(i), 'f', 2);
        }
        std::printf("SCALE receipt_lines %s: %s s\n", qPrintable(sizes.join(QStringLiteral(" / "))),
                    qPrintable(seconds.join(QStringLiteral(" / "))));
        for (qsizetype i = 0; i < loads.size(); ++i) {
            const LoadResult &load = loads.at(i);
            const Load &l = kLoads.at(i);
            const QString beside = l.withLong     ? QStringLiteral(" long_statement 1")
                                   : l.largeLines ? QStringLiteral(" beside_save %1").arg(l.largeLines)
                                   : l.busyLoops  ? QStringLiteral(" busy %1").arg(l.busyLoops)
                                                  : QString();
            std::printf("LOAD writers %d%s saves_per_s %.1f failed %d p99_ms %.1f", l.writers,
                        qPrintable(beside), load.savesPerSecond, load.failed, load.p99Ms);
            if (l.largeLines)
                std::printf(" max_ms %.1f", load.maxMs);
            std::printf("\n");
        }
        for (const Scale &one : scale)
            std::printf("SCALE keyed_updates %d s %.2f status %d\n", one.n, one.seconds, one.status);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
