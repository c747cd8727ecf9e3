#include <QtTest>

#include <functional>

#include "posting_fixture.h"

// A document's save costs the engine work in step with its lines, whatever the document posts: a save
// of twice the lines reads about twice the pages and records, never four times. Each kind of document
// with lines is saved as a screen saves it (the header, then its lines, in one transaction of the
// program's database user) with n and with 2n lines, and the engine's own counters of the attachment
// (pages fetched, records read) are compared.
namespace {

const QString kStepItemA = QStringLiteral("ITEM-A");
const QString kStepItemB = QStringLiteral("ITEM-B");
const QString kStepProduct = QStringLiteral("PROD-P");
const QString kStepRawWh = QStringLiteral("WH01");
const QString kStepFinishedWh = QStringLiteral("WH02");
const QString kStepDept = QStringLiteral("D01");

using StepStatements = QList<QPair<QString, QVariantList>>;

// The lines of the smaller save; the larger has twice as many.
constexpr int kLines = 250;
// Twice the lines may cost a little more than twice the work (index pages that split, a longer key
// chain), never the square's four times.
constexpr double kMostGrowth = 2.2;

struct Work
{
    qint64 pageFetches = 0;
    qint64 recordReads = 0;
};

// What the engine has done for an attachment so far. The monitoring tables are a snapshot of the
// transaction that reads them, so each look is a transaction of its own.
Work work_so_far(QSqlDatabase db)
{
    Work w;
    db.transaction();
    QSqlQuery q(db);
    if (q.exec("select i.MON$PAGE_FETCHES, r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS "
               "from MON$ATTACHMENTS a join MON$IO_STATS i on i.MON$STAT_ID = a.MON$STAT_ID "
               "join MON$RECORD_STATS r on r.MON$STAT_ID = a.MON$STAT_ID "
               "where a.MON$ATTACHMENT_ID = current_connection")
        && q.next()) {
        w.pageFetches = q.value(0).toLongLong();
        w.recordReads = q.value(1).toLongLong();
    } else {
        qWarning("monitoring: %s", qPrintable(PostingFixture::errorOf(q)));
    }
    q.finish();
    db.commit();
    return w;
}

// One kind of document: what it needs beforehand (made by the owner, not counted) and the statements of
// its save with n lines, given a fresh key for its header.
struct Kind
{
    std::function<void(PostingFixture &, const QString &key, int n)> prepare;
    std::function<StepStatements(const QString &key, int n)> save;
};

QString lineKey(const QString &key, int i)
{
    return key + QLatin1Char('L') + QString::number(i);
}
QString sourceKey(const QString &key, int i)
{
    return key + QLatin1Char('S') + QString::number(i);
}

void runOrWarn(PostingFixture &f, const StepStatements &statements)
{
    const QString e = f.inTransaction(statements);
    if (!e.isEmpty())
        qWarning("prepare: %s", qPrintable(e));
}

StepStatements purchaseOrder(const QString &key, int n)
{
    StepStatements s{
        {"insert into POH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, OTAMT, "
         "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) "
         "values (?, 'PO', ?, current_date, 'V0001', 'v', 0, 0, 0, 0, 'O', 'TEST')",
         {key, "N" + key}}};
    for (int i = 1; i <= n; ++i)
        s.append({"insert into POL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
                  "USEQTY, UNITPRICE, AMOUNT, SOURCENO, STATUS) "
                  "values (?, ?, ?, 'x', 'PCS', ?, 10, 'PCS', 10, 0, 1.5, 15, ?, 'O')",
                  {key, i, kStepItemA, kStepRawWh, sourceKey(key, i)}});
    return s;
}

StepStatements salesOrder(const QString &key, int n)
{
    StepStatements s{
        {"insert into SOH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, "
         "ALLAMT, STATUS) values (?, 'SD', ?, current_date, 'C000001', 'c', 0, 0, 0, 'O')",
         {key, "N" + key}}};
    for (int i = 1; i <= n; ++i)
        s.append({"insert into SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
                  "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, STATUS) "
                  "values (?, ?, ?, 'x', ?, 'PCS', 10, 'PCS', 10, 0, 5, 0, 50, ?, 'O')",
                  {key, i, kStepItemA, kStepRawWh, sourceKey(key, i)}});
    return s;
}

StepStatements materialIssue(const QString &key, int n, const QString &item)
{
    StepStatements s{
        {"insert into ISSUEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, WHVNO, "
         "WHCNAME, WHUNITNO, ISSUETYPE, STATUS, FIRSTSTAFF) values (?, 'IS', ?, current_date, ?, "
         "'p', 5, ?, 'd', 'PCS', '生产领料', 'O', 'TEST')",
         {key, "N" + key, kStepProduct, kStepDept}}};
    for (int i = 1; i <= n; ++i)
        s.append(
            {"insert into ISSUEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, UNITQTY, UNITNO, WHUNITNO, QTY, USEQTY, "
             "WHVNO, SOURCENO, FIRSTSTAFF) values (?, ?, ?, 'x', 2, 'PCS', 'PCS', 2, 0, ?, ?, 'TEST')",
             {key, i, item, kStepRawWh, sourceKey(key, i)}});
    return s;
}

// A goods receipt of n lines of qty each of the item; with order lines (their keys' stem) to receive.
StepStatements receipt(const QString &key, int n, const QString &item, int qty, const QString &order = {})
{
    StepStatements s{
        {"insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, DTLSUMAMT, "
         "OTAMT, ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) "
         "values (?, 'SI', ?, current_date, 'V0001', 'v', 0, 0, 0, 0, 'O', 'TEST')",
         {key, "N" + key}}};
    for (int i = 1; i <= n; ++i)
        s.append(
            {"insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
             "UNITPRICE, AMOUNT, SOURCENO, WHLKEYNO, POSOURCENO, STATUS, FIRSTSTAFF) "
             "values (?, ?, ?, 'x', 'PCS', ?, ?, 'PCS', ?, 1.5, ?, ?, ?, ?, 'O', 'TEST')",
             {key, i, item, kStepRawWh, qty, qty, 1.5 * qty, lineKey(key, i), lineKey(key, i),
              order.isEmpty() ? QVariant() : QVariant(sourceKey(order, i))}});
    return s;
}

// A delivery of n lines of one of the item each; with order lines (their keys' stem) to deliver.
StepStatements delivery(const QString &key, int n, const QString &item, const QString &order = {})
{
    StepStatements s{
        {"insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, DTLSUMAMT, OTAMT, "
         "ALLAMT, PAIDAMT, STATUS, FIRSTSTAFF) values (?, 'SO', ?, current_date, 'C000001', 'c', 0, "
         "0, 0, 0, 'O', 'TEST')",
         {key, "N" + key}}};
    for (int i = 1; i <= n; ++i)
        s.append({"insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
                  "USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, SOSOURCENO, STATUS, FIRSTSTAFF) "
                  "values (?, ?, ?, 'x', ?, 'PCS', 1, 'PCS', 1, 0, 5, 0, 5, ?, ?, 'O', 'TEST')",
                  {key, i, item, kStepRawWh, lineKey(key, i),
                   order.isEmpty() ? QVariant() : QVariant(sourceKey(order, i))}});
    return s;
}

// A payable or receivable typed by a clerk with its payment or receipt lines, from or into account A.
StepStatements moneyLines(const QString &head, const QString &lines, const QString &key, int n)
{
    const bool payable = head == QLatin1String("APH");
    StepStatements s{{"insert into " + head + " (KEYNO, PREFIXID, VTXNO, BOOKDATE, "
                          + (payable ? "VENDORID" : "CUSTID") + ", AMOUNT, PAIDAMT, SOURCENO, STATUS) "
                          + "values (?, ?, ?, current_date, 'P1', 1000000, 0, '', 'O')",
                      {key, head.left(2), "N" + key}}};
    for (int i = 1; i <= n; ++i)
        s.append({"insert into " + lines
                      + " (KEYNO, ISEQ, BOOKDATE, FROMACCNO, PAIDAMT, VUSENAME, STATUS) "
                        "values (?, ?, current_date, 'A', 3, 'u', 'O')",
                  {key, i}});
    return s;
}

const QMap<QString, Kind> &kinds()
{
    static const QMap<QString, Kind> k{
        {"purchase order", {nullptr, purchaseOrder}},
        {"goods receipt of order lines",
         {[](PostingFixture &f, const QString &key, int n) { runOrWarn(f, purchaseOrder("O" + key, n)); },
          [](const QString &key, int n) { return receipt(key, n, kStepItemA, 2, "O" + key); }}},
        {"sales order", {nullptr, salesOrder}},
        {"delivery of order lines",
         {[](PostingFixture &f, const QString &key, int n) { runOrWarn(f, salesOrder("O" + key, n)); },
          [](const QString &key, int n) { return delivery(key, n, kStepItemA, "O" + key); }}},
        // Each line uses up one small layer: its take starts where the last one left off.
        {"delivery taking a layer a line",
         {[](PostingFixture &f, const QString &key, int n) {
              runOrWarn(f, receipt("R" + key, n, "ITEM-" + key, 1));
          },
          [](const QString &key, int n) { return delivery(key, n, "ITEM-" + key); }}},
        {"production plan",
         {nullptr,
          [](const QString &key, int n) {
              StepStatements s{{"insert into ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) "
                                "values (?, 'IO', ?, current_date, 'O')",
                                {key, "N" + key}}};
              for (int i = 1; i <= n; ++i)
                  s.append(
                      {"insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, QTY, FINISHQTY, "
                       "SOURCENO, STATUS) values (?, ?, ?, 'p', 'PCS', 10, 0, ?, 'O')",
                       {key, i, kStepProduct, sourceKey(key, i)}});
              return s;
          }}},
        {"material issue",
         {nullptr, [](const QString &key, int n) { return materialIssue(key, n, kStepItemA); }}},
        {"production receipt of issued material",
         {[](PostingFixture &f, const QString &key, int n) {
              runOrWarn(f, materialIssue("I" + key, n, kStepItemB));
          },
          [](const QString &key, int n) {
              StepStatements s{
                  {"insert into ISSUEPRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, "
                   "USEQTY, WHVNO, UNITPRICE, AMOUNT, STATUS, DEPTVNO, PRODTYPE, FIRSTSTAFF) values "
                   "(?, 'IP', ?, current_date, ?, 'p', 5, 0, ?, 10, 50, 'O', ?, '生产入库', 'TEST')",
                   {key, "N" + key, kStepProduct, kStepFinishedWh, kStepDept}}};
              for (int i = 1; i <= n; ++i)
                  s.append(
                      {"insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO, "
                       "SOURCENO) values (?, ?, ?, 1, ?, ?, 'PCS', ?)",
                       {key, i, kStepItemB, kStepDept, sourceKey("I" + key, i), lineKey(key, i)}});
              return s;
          }}},
        {"production from stock",
         {nullptr,
          [](const QString &key, int n) {
              StepStatements s{
                  {"insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, "
                   "WHVNO, UNITPRICE, AMOUNT, STATUS, FIRSTSTAFF) "
                   "values (?, 'PR', ?, current_date, ?, 'q', 6, 0, ?, 5, 30, 'O', 'TEST')",
                   {key, "N" + key, kStepProduct, kStepFinishedWh}}};
              for (int i = 1; i <= n; ++i)
                  s.append(
                      {"insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO, SOURCENO, FIRSTSTAFF) "
                       "values (?, ?, ?, 'x', 2, ?, ?, 'TEST')",
                       {key, i, kStepItemB, kStepRawWh, lineKey(key, i)}});
              return s;
          }}},
        {"payments of a payable",
         {nullptr, [](const QString &key, int n) { return moneyLines("APH", "APL", key, n); }}},
        {"receipts of a receivable",
         {nullptr, [](const QString &key, int n) { return moneyLines("ARH", "ARL", key, n); }}},
        {"cash movements",
         {nullptr,
          [](const QString &key, int n) {
              StepStatements s{
                  {"insert into CASHH (KEYNO, ACCNO, ACCGLR, AMOUNT, STATUS) values (?, ?, 'g', 0, 'O')",
                   {key, "N" + key}}};
              for (int i = 1; i <= n; ++i)
                  s.append({"insert into CASHL (KEYNO, ISEQ, BOOKDATE, AMOUNT, BALAMT, VUSENAME) "
                            "values (?, ?, current_date, 4, 0, 'u')",
                            {key, i}});
              return s;
          }}},
    };
    return k;
}

} // namespace

class tst_save_in_step : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(f.open());
        const QDateTime t0(QDate::currentDate().addDays(-5), QTime(8, 0));
        // One large layer each: a line that takes goods out finds them in the first layer it reads.
        QVERIFY(!f.receive(kStepItemA, kStepRawWh, 1000000, 2, t0).isEmpty());
        QVERIFY(!f.receive(kStepItemB, kStepRawWh, 1000000, 3, t0).isEmpty());
        // Account A holds what the payments take.
        QCOMPARE(f.inTransaction({{"insert into CASHH (KEYNO, ACCNO, ACCGLR, AMOUNT, STATUS) "
                                   "values ('KA', 'A', 'g', 0, 'O')",
                                   {}},
                                  {"insert into CASHL (KEYNO, ISEQ, BOOKDATE, AMOUNT, BALAMT, VUSENAME) "
                                   "values ('KA', 1, current_date, 1000000, 0, 'u')",
                                   {}}}),
                 QString());
    }
    void cleanup() { f.close(); }

    void workGrowsInStepWithLines_data();
    void workGrowsInStepWithLines();

private:
    // The engine's work for one save of the kind with n lines, as the program's database user.
    Work save(const Kind &kind, int n)
    {
        // Short: the lines' and sources' keys are made from it.
        const QString key = QStringLiteral("T%1").arg(++m_saves);
        if (kind.prepare)
            kind.prepare(f, key, n);
        QSqlDatabase clerk = f.clerk();
        const Work before = work_so_far(clerk);
        const StepStatements statements = kind.save(key, n);
        if (!clerk.transaction()) {
            qWarning("transaction: %s", qPrintable(clerk.lastError().text()));
            return {};
        }
        for (const auto &s : statements) {
            const QString e = PostingFixture::runOn(clerk, s.first, s.second);
            if (!e.isEmpty()) {
                clerk.rollback();
                qWarning("save: %s", qPrintable(e));
                return {};
            }
        }
        if (!clerk.commit())
            return {};
        const Work after = work_so_far(clerk);
        // Its lines are stored: a refused save would cost nothing and prove nothing.
        m_saved = true;
        return {after.pageFetches - before.pageFetches, after.recordReads - before.recordReads};
    }

    PostingFixture f;
    bool m_saved = false;
    int m_saves = 0;
};

void tst_save_in_step::workGrowsInStepWithLines_data()
{
    QTest::addColumn<QString>("kind");
    for (auto it = kinds().cbegin(); it != kinds().cend(); ++it)
        QTest::newRow(qPrintable(it.key())) << it.key();
}

void tst_save_in_step::workGrowsInStepWithLines()
{
    QFETCH(QString, kind);
    const Kind &k = kinds()[kind];
    // A first save warms what any save reads once (procedures, metadata, the first index pages).
    save(k, 2);
    m_saved = false;
    const Work small = save(k, kLines);
    QVERIFY2(m_saved, "the smaller save was refused");
    m_saved = false;
    const Work large = save(k, 2 * kLines);
    QVERIFY2(m_saved, "the larger save was refused");
    QVERIFY(small.pageFetches > 0);
    const QByteArray what = QStringLiteral("%1 lines: %2 pages, %3 records; %4 lines: %5 pages, %6 records")
                                .arg(kLines)
                                .arg(small.pageFetches)
                                .arg(small.recordReads)
                                .arg(2 * kLines)
                                .arg(large.pageFetches)
                                .arg(large.recordReads)
                                .toUtf8();
    qDebug("%s", what.constData());
    QVERIFY2(large.pageFetches <= kMostGrowth * small.pageFetches, what.constData());
    QVERIFY2(large.recordReads <= kMostGrowth * small.recordReads, what.constData());
}

QTEST_GUILESS_MAIN(tst_save_in_step)
#include "tst_save_in_step.moc"
