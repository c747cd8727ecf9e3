// Clerks at several workstations on one server. A receipt open on the screen at one workstation while
// another workstation saves the same receipt: the screen's save is refused whole, its typing kept, and
// reopened it shows the other clerk's version. A vendor record edited in the edit host while another
// workstation changes it: refused the same way; saved right after it was read, stored. Workstations
// saving receipts of the same items at the same moment, also while busy loops share the server's cores:
// every save stored, the stock on hand their sum. The first on-hand row of an item written by another
// transaction while a receipt of it is saved: the receipt is stored and adds to that row.

#include "modules/sales/sales_test_data.h"

#include "modules/master/register_host.h"

#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "framework/kwedits.h"
#include "framework/zdtl.h"
#include "modules/all/all_forms.h"
#include "modules/master/party_register.h"
#include "modules/purchasing/stockin.h"
#include "modules/purchasing/purchase_documents_rules.h"
#include "support/busy_cores.h"
#include "support/raised_message.h"

#include <QEventLoop>
#include <QMutex>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace {

struct ReceiptLine
{
    QString item;
    double qty = 0;
    double price = 0;
};

} // namespace

class tst_clerks_at_once : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void receiptSavedElsewhere_screenSaveRefusedKeepsTyping_data();
    void receiptSavedElsewhere_screenSaveRefusedKeepsTyping();
    void vendorChangedElsewhere_hostSaveRefused();
    void receiptsOfTheSameItemsSavedAtOnce_allStored_data();
    void receiptsOfTheSameItemsSavedAtOnce_allStored();
    void firstOnHandRowWrittenMeanwhile_receiptStoredOnIt();
    void counterSetWhileNumbersAreDrawn_noNumberTwice();

private:
    double number(const QString &sql) const { return m_s.scalar(sql).toDouble(); }
    // The other workstation: its own connection to the same server and its own receipt datasets.
    std::unique_ptr<TDocumentSession> otherClerk();
    // Types the receipt's lines into an open session and confirms each.
    void typeLines(TDocumentSession &s, const QList<ReceiptLine> &lines) const;
    QString unitOf(const QString &item) const
    {
        return m_s.scalar(QStringLiteral("select unitvno from qxitem where itemno='%1'").arg(item));
    }

    ScreenSession m_s;
    SalesTestData m_d{m_s};
    std::unique_ptr<TdbOClientConnection> m_other;
    std::unique_ptr<QObject> m_otherDatasets;
    std::unique_ptr<Tfrm_zdtl> m_host;
};

void tst_clerks_at_once::initTestCase()
{
    register_modules_forms();
}

void tst_clerks_at_once::init()
{
    QVERIFY(m_s.start());
    m_other = std::make_unique<TdbOClientConnection>();
    m_other->Server = dm_master1->client_connection->Server;
    m_other->Port = dm_master1->client_connection->Port;
    m_other->ConnectionKey = dm_master1->client_connection->ConnectionKey;
    m_other->SessionToken = dm_master1->client_connection->SessionToken; // the test's clerk at another desk
}

void tst_clerks_at_once::cleanup()
{
    m_host.reset();
    m_otherDatasets.reset();
    m_other.reset();
    m_s.stop<Tfrm_zdocument>();
}

std::unique_ptr<TDocumentSession> tst_clerks_at_once::otherClerk()
{
    m_otherDatasets = std::make_unique<QObject>();
    TdbOClientDataset *header =
        other_workstation_dataset(m_otherDatasets.get(), stockin_document().HeaderTable);
    TdbOClientDataset *lines = other_workstation_dataset(m_otherDatasets.get(), stockin_document().LineTable);
    header->setConnection(m_other.get());
    lines->setConnection(m_other.get());
    return std::make_unique<TDocumentSession>(stockin_document(), header, lines);
}

void tst_clerks_at_once::typeLines(TDocumentSession &s, const QList<ReceiptLine> &lines) const
{
    for (const ReceiptLine &l : lines) {
        const QString unit = unitOf(l.item);
        s.NewLine();
        s.SetLine(QStringLiteral("ITEMNO"), l.item);
        s.SetLine(QStringLiteral("ITEMCNAME"), l.item);
        s.SetLine(QStringLiteral("WHVNO"),
                  m_s.scalar(QStringLiteral("select whvno from qxitem where itemno='%1'").arg(l.item)));
        s.SetLine(QStringLiteral("WHUNITNO"), unit);
        s.SetLine(QStringLiteral("UNITNO"), unit);
        s.SetLine(QStringLiteral("UNITQTY"), l.qty);
        s.SetLine(QStringLiteral("UNITPRICE"), l.price);
        s.ConfirmLine();
    }
}

void tst_clerks_at_once::receiptSavedElsewhere_screenSaveRefusedKeepsTyping_data()
{
    QTest::addColumn<int>("otherLine"); // the line the other clerk prices anew; 0: the header's remark
    QTest::addColumn<int>("screenLine");
    QTest::newRow("the same line") << 1 << 1;
    QTest::newRow("different lines") << 1 << 2;
    QTest::newRow("the header elsewhere, a line here") << 0 << 2;
}

void tst_clerks_at_once::receiptSavedElsewhere_screenSaveRefusedKeepsTyping()
{
    QFETCH(int, otherLine);
    QFETCH(int, screenLine);
    const QString a = m_d.item(0), b = m_d.item(1);
    QString keyNo;
    {
        TDocumentSession s(stockin_document());
        s.Open(TDocumentSession::omNew);
        s.SetHeader(QStringLiteral("VENDORID"), m_d.vendor());
        typeLines(s, {{a, 10, 2}, {b, 5, 3}});
        s.Save();
        keyNo = s.HeaderTrimmed(QStringLiteral("KEYNO"));
    }
    const double onHandA = m_d.onHand(a), onHandB = m_d.onHand(b);

    // Both workstations open the receipt.
    QPointer<Tfrm_stockin> f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
    std::unique_ptr<TDocumentSession> other = otherClerk();
    other->Open(TDocumentSession::omEdit, keyNo);

    // The other clerk saves first.
    if (otherLine == 0) {
        other->SetHeader(QStringLiteral("REMARK"), QStringLiteral("checked"));
    } else {
        other->Lines().setRecNo(otherLine);
        other->EditLine();
        other->SetLine(QStringLiteral("UNITPRICE"), 2.5);
        other->ConfirmLine();
    }
    other->Save();
    const QString stored =
        m_s.scalar(QStringLiteral("select h.remark || ':' || h.allamt || ':' || (select list(l.unitprice || "
                                  "'@' || l.amount) from stockinl l "
                                  "where l.keyno=h.keyno) from stockinh h where h.keyno='%1'")
                       .arg(keyNo));

    // The clerk at the screen prices a line and saves: refused, nothing stored, the typing kept.
    f->ds_qxl->setRecNo(screenLine);
    click(f->btn_detailedit);
    type_into(f->Edit_UNITPRICE, QStringLiteral("4"));
    click(f->btn_detailok);
    QVERIFY2(!f->DetailShown(), qPrintable(m_s.boxes->last_text()));
    m_s.boxes->clear();
    click(f->btn_ok);
    QCOMPARE(m_s.boxes->last_text(), row_changed_message());
    QVERIFY(!f.isNull() && f->isVisible());
    QCOMPARE(f->ds_qxh->State(), TDataSetState::dsEdit);
    f->ds_qxl->setRecNo(screenLine);
    QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("UNITPRICE"))->asFloat(), 4.0);
    QCOMPARE(m_s.scalar(QStringLiteral("select h.remark || ':' || h.allamt || ':' || (select "
                                       "list(l.unitprice || '@' || l.amount) from "
                                       "stockinl l where l.keyno=h.keyno) from stockinh h where h.keyno='%1'")
                            .arg(keyNo)),
             stored);
    QCOMPARE(m_d.onHand(a), onHandA);
    QCOMPARE(m_d.onHand(b), onHandB);
    // The header's total is still its lines' sum, as the other clerk stored it.
    QCOMPARE(
        number(QStringLiteral("select allamt - (select sum(amount) from stockinl l where l.keyno=h.keyno)"
                              " from stockinh h where h.keyno='%1'")
                   .arg(keyNo)),
        0.0);

    // Reopened, the screen shows the other clerk's version, and a save over it is stored.
    delete f.data();
    f = open_screen<Tfrm_stockin>(Tfrm_zsimple::omEdit, keyNo);
    if (otherLine == 0) {
        QCOMPARE(f->ds_qxh->FieldByName(QStringLiteral("REMARK"))->asString(), QStringLiteral("checked"));
    } else {
        f->ds_qxl->setRecNo(otherLine);
        QCOMPARE(f->ds_qxl->FieldByName(QStringLiteral("UNITPRICE"))->asFloat(), 2.5);
    }
    f->ds_qxl->setRecNo(screenLine);
    click(f->btn_detailedit);
    type_into(f->Edit_UNITPRICE, QStringLiteral("4"));
    click(f->btn_detailok);
    m_s.save(f);
    QVERIFY2(f.isNull() || !f->isVisible(), qPrintable(m_s.boxes->last_text()));
    QCOMPARE(number(QStringLiteral("select unitprice from stockinl where keyno='%1' and iseq=%2")
                        .arg(keyNo)
                        .arg(screenLine)),
             4.0);
}

void tst_clerks_at_once::vendorChangedElsewhere_hostSaveRefused()
{
    const QString vendor = m_d.vendor();
    const QString cname =
        m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(vendor));

    // Saved right after it was read: stored, whatever precision the stored stamp has.
    m_s.exec(QStringLiteral("update vendor set lastupdate='2026-01-02 03:04:05.6789' where vendorid='%1'")
                 .arg(vendor));
    auto *f = open_register<Tfrm_partyregister>(m_host, QStringLiteral("VENDOR"), QStringLiteral("VENDORID"),
                                                doEdit, vendor);
    QVERIFY(f);
    type_into(f->Edit_CName, QStringLiteral("Mine"));
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), QString());
    QCOMPARE(m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(vendor)),
             QStringLiteral("Mine"));

    // Opened here, then saved at another workstation: the save here is refused and stores nothing.
    f = open_register<Tfrm_partyregister>(m_host, QStringLiteral("VENDOR"), QStringLiteral("VENDORID"),
                                          doEdit, vendor);
    m_s.exec(
        QStringLiteral("update vendor set cname='Other', lastupdate=current_timestamp where vendorid='%1'")
            .arg(vendor));
    type_into(f->Edit_CName, QStringLiteral("Again"));
    QCOMPARE(raised_message([&] { m_host->btn_okClick(); }), row_changed_message());
    QCOMPARE(m_s.scalar(QStringLiteral("select cname from vendor where vendorid='%1'").arg(vendor)),
             QStringLiteral("Other"));
    QVERIFY(m_host->isVisible());
    QCOMPARE(f->Edit_CName->text(), QStringLiteral("Again"));
}

void tst_clerks_at_once::receiptsOfTheSameItemsSavedAtOnce_allStored_data()
{
    QTest::addColumn<int>("busyLoops"); // threads spinning on the server's two cores; 0: not pinned
    QTest::newRow("the machine as it is") << 0;
    QTest::newRow("four busy loops on the server's two cores") << 4;
}

void tst_clerks_at_once::receiptsOfTheSameItemsSavedAtOnce_allStored()
{
    // Receipts of 20 lines over the same 4 items, made ready one after the other (numbers, keys and
    // stamps drawn), then sent by eight workstations at the same moment. One item has never been in
    // stock: the first receipts to arrive all find no on-hand row for it. However busy the processor,
    // a save may take longer, never be refused for it.
    QFETCH(int, busyLoops);
    constexpr int kWriters = 8;
    constexpr int kSavesEach = 4;
    const QString fresh =
        m_s.scalar(QStringLiteral("select first 1 itemno from qxitem i where status<>'X' and"
                                  " whvno<>'' and unitvno<>'' and not exists (select 1 from"
                                  " whh h where h.itemno=i.itemno) order by itemno"));
    QVERIFY(!fresh.isEmpty());
    QStringList items =
        m_s.scalar(QStringLiteral("select list(itemno) from (select first 3 itemno from qxitem"
                                  " where status<>'X' and whvno<>'' and unitvno<>'' and itemno<>'%1'"
                                  " order by itemno)")
                       .arg(fresh))
            .split(QLatin1Char(','));
    QCOMPARE(items.size(), 3);
    items << fresh;
    QList<ReceiptLine> lines;
    double perReceipt = 0;
    for (int i = 0; i < 20; ++i) {
        lines << ReceiptLine{items.at(i % 4), double(1 + i % 3), 2.0};
        perReceipt += lines.last().qty;
    }
    QList<DboRequest> requests;
    {
        TDocumentSession s(stockin_document());
        for (int r = 0; r < kWriters * kSavesEach; ++r) {
            s.Open(TDocumentSession::omNew);
            s.SetHeader(QStringLiteral("VENDORID"), m_d.vendor());
            typeLines(s, lines);
            const TDocumentSession::TSaveRequest save = s.PrepareSave();
            DboRequest request;
            request.FunctionCode = QStringLiteral("ExecCacheSQL");
            request.SQL = save.Statements;
            request.Params = save.Params;
            requests << request;
        }
    }
    const QString inItems = QStringLiteral("'") + items.join(QStringLiteral("','")) + QStringLiteral("'");
    const double before =
        number(QStringLiteral("select coalesce(sum(qty),0) from whh where itemno in (%1)").arg(inItems));
    const double receiptsBefore = number(QStringLiteral("select count(*) from stockinh"));
    const double linesBefore =
        number(QStringLiteral("select coalesce(sum(qty),0) from stockinl where itemno in (%1)").arg(inItems));

    std::atomic<int> refused{0};
    QStringList messages;
    QMutex mutex;
    std::vector<std::unique_ptr<QThread>> threads;
    std::optional<BusyCores> busy;
    busy.emplace(busyLoops);
    QVERIFY(busyLoops == 0 || busy->pinned());
    for (int w = 0; w < kWriters; ++w)
        threads.emplace_back(QThread::create([&, w] {
            TdbOClientConnection connection;
            connection.Server = m_other->Server;
            connection.Port = m_other->Port;
            connection.ConnectionKey = m_other->ConnectionKey;
            connection.SessionToken = m_other->SessionToken;
            for (qsizetype r = w; r < requests.size(); r += kWriters) {
                const DboAnswer answer = connection.request(requests.at(r));
                if (answer.Status != DBO_STATUS_OK) {
                    ++refused;
                    QMutexLocker lock(&mutex);
                    messages << answer.message();
                }
            }
        }));
    // The server answers on this thread: its events go on while the workstations wait.
    QEventLoop loop;
    int running = kWriters;
    for (const auto &t : threads)
        connect(t.get(), &QThread::finished, &loop, [&] {
            if (--running == 0)
                loop.quit();
        });
    for (const auto &t : threads)
        t->start();
    loop.exec();
    for (const auto &t : threads)
        t->wait();
    busy.reset();

    QVERIFY2(refused == 0, qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(number(QStringLiteral("select count(*) from stockinh")), receiptsBefore + kWriters * kSavesEach);
    const double received =
        number(QStringLiteral("select sum(qty) from stockinl where itemno in (%1)").arg(inItems))
        - linesBefore;
    QCOMPARE(received, kWriters * kSavesEach * perReceipt);
    QCOMPARE(number(QStringLiteral("select coalesce(sum(qty),0) from whh where itemno in (%1)").arg(inItems)),
             before + received);
    // The new item has one on-hand row, holding all that came in of it.
    QCOMPARE(number(QStringLiteral("select count(*) from whh where itemno='%1'").arg(fresh)), 1.0);
    QCOMPARE(number(QStringLiteral("select qty from whh where itemno='%1'").arg(fresh)),
             number(QStringLiteral("select sum(qty) from stockinl where itemno='%1'").arg(fresh)));
}

void tst_clerks_at_once::firstOnHandRowWrittenMeanwhile_receiptStoredOnIt()
{
    // Another transaction writes the first on-hand row of an item in its warehouse and has not ended when a
    // receipt of that item is saved: the save waits for it, then finds the row it would make taken. Run
    // again it adds to that row, rather than being refused with the engine's text of a key taken.
    const QString fresh =
        m_s.scalar(QStringLiteral("select first 1 itemno from qxitem i where status<>'X' and"
                                  " whvno<>'' and unitvno<>'' and not exists (select 1 from"
                                  " whh h where h.itemno=i.itemno) order by itemno"));
    QVERIFY(!fresh.isEmpty());
    const QString warehouse =
        m_s.scalar(QStringLiteral("select whvno from qxitem where itemno='%1'").arg(fresh));
    DboRequest request;
    {
        TDocumentSession s(stockin_document());
        s.Open(TDocumentSession::omNew);
        s.SetHeader(QStringLiteral("VENDORID"), m_d.vendor());
        typeLines(s, {ReceiptLine{fresh, 3, 2.0}});
        const TDocumentSession::TSaveRequest save = s.PrepareSave();
        request.FunctionCode = QStringLiteral("ExecCacheSQL");
        request.SQL = save.Statements;
        request.Params = save.Params;
    }

    QSqlDatabase first = m_s.fx->db.connection(QStringLiteral("first on-hand row"));
    QVERIFY(first.transaction());
    QSqlQuery add(first);
    QVERIFY2(
        add.exec(QStringLiteral("execute procedure WHH_ADD('%1', '%2', 5, 'OTHER')").arg(fresh, warehouse)),
        qPrintable(add.lastError().text()));

    DboAnswer answer;
    std::atomic<bool> answered{false};
    std::unique_ptr<QThread> clerk(QThread::create([&] {
        TdbOClientConnection connection;
        connection.Server = m_other->Server;
        connection.Port = m_other->Port;
        connection.ConnectionKey = m_other->ConnectionKey;
        connection.SessionToken = m_other->SessionToken;
        answer = connection.request(request);
        answered = true;
    }));
    clerk->start();
    // Whatever check fails, the row is let go and the save's answer awaited before the thread goes.
    const auto letGo = qScopeGuard([&] {
        first.rollback();
        QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);
        clerk->wait();
    });
    // The save meets the row the other transaction holds and waits for it, neither stored nor refused.
    QTRY_VERIFY_WITH_TIMEOUT(m_s.fx->db.workerStatementsOpen(QStringLiteral("STOCKINL")) >= 1, 60000);
    QVERIFY2(!answered, qPrintable(answer.message()));
    QVERIFY(first.commit());
    QTRY_VERIFY_WITH_TIMEOUT(answered, 60000);

    QVERIFY2(answer.Status == DBO_STATUS_OK, qPrintable(answer.message()));
    QCOMPARE(number(QStringLiteral("select count(*) from whh where itemno='%1'").arg(fresh)), 1.0);
    QCOMPARE(number(QStringLiteral("select qty from whh where itemno='%1'").arg(fresh)), 8.0);
}

void tst_clerks_at_once::counterSetWhileNumbersAreDrawn_noNumberTwice()
{
    // Clerks at four workstations draw purchase order numbers while the administrator corrects the
    // counter on the counter screen's dataset, each time to one past the value read.
    constexpr int kClerks = 4;
    constexpr int kDrawsEach = 40;
    const QString draw = QStringLiteral("select ODOCNO from SP_GETNEWDOCNO('PO', current_timestamp, '')");
    const QString before = m_s.scalar(QStringLiteral("select list(keyno || '=' || num) from rv_seq"));
    QStringList numbers{m_s.scalar(draw)};
    const QString counter =
        m_s.scalar(QStringLiteral("select first 1 keyno from rv_seq where position(keyno || '=' "
                                  "|| num in '%1') = 0")
                       .arg(before));
    QVERIFY(!counter.isEmpty());

    QMutex mutex;
    std::atomic<int> failed{0};
    std::atomic<int> running{kClerks};
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < kClerks; ++w)
        threads.emplace_back(QThread::create([&] {
            TdbOClientConnection connection;
            connection.Server = m_other->Server;
            connection.Port = m_other->Port;
            connection.ConnectionKey = m_other->ConnectionKey;
            connection.SessionToken = m_other->SessionToken;
            DboRequest request;
            request.FunctionCode = QStringLiteral("MetaSql");
            request.SQL = QStringList{draw};
            for (int i = 0; i < kDrawsEach; ++i) {
                const DboAnswer answer = connection.request(request);
                if (answer.Status != DBO_STATUS_OK || answer.Records.size() != 2) {
                    ++failed;
                    continue;
                }
                QMutexLocker lock(&mutex);
                numbers << answer.Records.at(1).first();
            }
            --running;
        }));
    for (const auto &t : threads)
        t->start();

    TdbOClientDataset *seq = zdm_master->cds_seq;
    int stored = 0, refused = 0;
    while (running > 0) {
        seq->Close();
        seq->setFilter(QStringLiteral("KEYNO='%1'").arg(counter));
        seq->Open();
        QCOMPARE(seq->RecordCount(), 1);
        const int read = seq->FieldByName(QStringLiteral("NUM"))->asInteger();
        QTest::qWait(5); // clerks draw meanwhile
        seq->Edit();
        seq->FieldByName(QStringLiteral("NUM"))->setValue(read + 1);
        const QString message = raised_message([&] { seq->Post(); });
        if (message.isEmpty()) {
            ++stored;
        } else {
            QCOMPARE(message, row_changed_message());
            seq->Cancel();
            ++refused;
        }
    }
    for (const auto &t : threads)
        t->wait();

    QCOMPARE(failed.load(), 0);
    QCOMPARE(numbers.size(), 1 + kClerks * kDrawsEach);
    const QSet<QString> distinct(numbers.cbegin(), numbers.cend());
    QCOMPARE(distinct.size(), numbers.size());
    QVERIFY2(stored + refused > 0, "the counter was never set");
}

QTEST_MAIN(tst_clerks_at_once)
#include "tst_clerks_at_once.moc"
