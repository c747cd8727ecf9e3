/*
 * Tests SP_GETNEWDOCNO by running its select through docnoSql and draw, which turn a failure at
 * execution or at fetch into an "ERROR: " text, so each test can compare either a number or a
 * message. Most tests open a TestDatabase, may add the TSTDOC type to RV_DOC with addDocType, draw
 * numbers, and check their shape, the counter they use and refusals; counter reads RV_SEQ
 * directly. The concurrency tests use several connections: two in turns on one thread, or Drawer
 * threads that each open their own named connection, block on one shared semaphore, then collect
 * numbers that the main thread checks after wait().
 */
#include <QtTest>

#include <QSemaphore>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "support/testdb.h"

// Document numbers from SP_GETNEWDOCNO: built by the settings of RV_DOC, counted in RV_SEQ, never
// the same number twice, also when several connections draw at once.
namespace {

// The statement of new_document_no: quoted type, date as 'mm/dd/yyyy', quoted prefix.
QString docnoSql(const QString &doc, const QString &date, const QString &prefix)
{
    // The arguments are spliced into the text, not bound. The three-string QString::arg fills %1,
    // %2 and %3 in one pass, so a '%' inside doc is not substituted again.
    return QStringLiteral("select odocno from SP_GETNEWDOCNO('%1','%2','%3')").arg(doc, date, prefix);
}

// One number, or "ERROR: " and the database's message (raised while the row is fetched).
QString draw(QSqlDatabase db, const QString &doc, const QString &date, const QString &prefix)
{
    QSqlQuery q(db);
    // A failure when the statement is executed ends here with the driver's message.
    if (!q.exec(docnoSql(doc, date, prefix)))
        return QStringLiteral("ERROR: ") + q.lastError().text();
    // next() is false both when fetching raised an exception and when no row came back; in the
    // second case lastError is empty and the result is just "ERROR: ".
    if (!q.next())
        return QStringLiteral("ERROR: ") + q.lastError().text();
    // The column is read by name, as the callers read it; an unknown name gives an invalid value,
    // which turns into an empty string.
    return q.value(QStringLiteral("odocno")).toString();
}

// A document type TSTDOC with the prefixes TA (first) and TC (third, the second left empty).
void addDocType(QSqlDatabase db, const QString &method, const QString &coPrefix, const QString &usePrefix,
                int increment)
{
    QSqlQuery q(db);
    // The four bound values fill SEQMETHOD, USECOPREFIX, USEPREFIX and DOCINCREMENT in that order.
    // TYPEID 'A' and the two 'Y' flags are fixed. PREFIXID3 'TC' is the slot that the "tc" row of
    // numberFormat and prefixesShareCounterWithoutPrefix draw from.
    q.prepare("insert into RV_DOC (DOCID, TYPEID, PREFIXID, PREFIXID3, SEQMETHOD, USECOPREFIX, USEPREFIX, "
              "DOCINCREMENT, SYSTEMGENERATE, CHECKPERIOD) values ('TSTDOC', 'A', 'TA', 'TC', ?, ?, ?, ?, "
              "'Y', 'Y')");
    q.addBindValue(method);
    q.addBindValue(coPrefix);
    q.addBindValue(usePrefix);
    q.addBindValue(increment);
    // A failing QVERIFY2 here returns only from this helper; the calling test keeps running and
    // fails again at its own comparisons.
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// Returns NUM of the first RV_SEQ row that meets the raw SQL condition, or -1 when the query fails
// or no row matches. refusals passes "1=1" to show that no counter row exists at all.
int counter(QSqlDatabase db, const QString &where)
{
    QSqlQuery q(db);
    if (!q.exec("select NUM from RV_SEQ where " + where) || !q.next())
        return -1;
    return q.value(0).toInt();
}

// The sequence part of "PO2612130042" for the demo type PO (prefix + yymmdd + four digits).
int seqOf(const QString &number)
{
    // Usable only for numbers that end in exactly four counter digits, such as the PO numbers for
    // 12/13/2026 in the concurrency tests; a non-numeric tail gives 0.
    return number.right(4).toInt();
}

// A worker thread that opens its own connection to the test database file, waits for the shared
// semaphore, then draws m_count PO numbers for 12/13/2026. The main thread reads numbers and error
// only after wait() returns, which orders those reads after the thread's writes.
class Drawer : public QThread
{
public:
    // start is borrowed, not owned; it must outlive the thread's run.
    Drawer(const QString &path, int count, QSemaphore *start)
        : m_path(path)
        , m_count(count)
        , m_start(start)
    {}
    // Numbers in the order this thread drew them; concurrentConnections checks that they rise.
    QStringList numbers;
    // The first failure, either the open error or an "ERROR: " text from draw; empty means every
    // draw succeeded.
    QString error;

protected:
    void run() override
    {
        // The object's address makes each thread's connection name distinct. A QSqlDatabase
        // connection may be used only on the thread that created it, so each thread adds its own.
        const QString name = QStringLiteral("drawer-%1").arg(quintptr(this));
        {
            // The inner block destroys this handle before removeDatabase below; otherwise Qt warns
            // that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            db.setDatabaseName(m_path);
            db.setUserName(QStringLiteral("SYSDBA"));
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
            // The connection is opened before the semaphore wait, so setup time stays outside the
            // race. A failed open is recorded, the thread still takes its permit, and then it
            // skips the loop.
            const bool open = db.open();
            if (!open)
                error = db.lastError().text();
            m_start->acquire(); // all drawers begin together
            // The loop stops at the first error, so numbers then holds fewer than m_count entries,
            // which the size check in concurrentConnections reports.
            for (int i = 0; open && i < m_count && error.isEmpty(); ++i) {
                const QString n =
                    draw(db, QStringLiteral("PO"), QStringLiteral("12/13/2026"), QStringLiteral("PO"));
                if (n.startsWith(QLatin1String("ERROR")))
                    error = n;
                else
                    numbers << n;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    QString m_path;
    int m_count;
    // One semaphore for all drawers; the main thread releases one permit per thread in a single
    // call.
    QSemaphore *m_start;
};

} // namespace

class tst_proc_docno : public QObject
{
    Q_OBJECT
private slots:
    void numberFormat_data();
    void numberFormat();
    void counterScope_data();
    void counterScope();
    void prefixesShareCounterWithoutPrefix();
    void refusals_data();
    void refusals();
    void usedUpSequenceLeavesCounter();
    void demoDocumentTypes_data();
    void demoDocumentTypes();
    void interleavedConnections();
    void concurrentConnections();
    void openTransactionDoesNotBlockOthers();
};

// Each row sets TSTDOC to one sequence method and its prefix flags, then expects the first two
// numbers drawn on 03/05/2027. In the method, yy is 27, mm is 03, dd is 05, yyyy is 2027, and each
// run of 9s is the counter, zero-padded to that width. For example, "yy/9999" with only the
// company prefix gives WL + 27 + / + 0001 = WL27/0001.
void tst_proc_docno::numberFormat_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("coPrefix");
    QTest::addColumn<QString>("usePrefix");
    QTest::addColumn<int>("increment");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    // Drawn for 5 March 2027; the demo company prefix is WL.
    QTest::newRow("yymmdd9999") << "yymmdd9999"
                                << "N"
                                << "Y" << 1 << "TA"
                                << "TA2703050001"
                                << "TA2703050002";
    QTest::newRow("yymm9999") << "yymm9999"
                              << "N"
                              << "Y" << 1 << "TA"
                              << "TA27030001"
                              << "TA27030002";
    QTest::newRow("yymm999") << "yymm999"
                             << "N"
                             << "Y" << 1 << "TA"
                             << "TA2703001"
                             << "TA2703002";
    QTest::newRow("yy9999") << "yy9999"
                            << "N"
                            << "Y" << 1 << "TA"
                            << "TA270001"
                            << "TA270002";
    QTest::newRow("yy/9999 company prefix only") << "yy/9999"
                                                 << "Y"
                                                 << "N" << 1 << "TA"
                                                 << "WL27/0001"
                                                 << "WL27/0002";
    QTest::newRow("yy-9999") << "yy-9999"
                             << "N"
                             << "Y" << 1 << "TA"
                             << "TA27-0001"
                             << "TA27-0002";
    QTest::newRow("yyyy9999") << "yyyy9999"
                              << "N"
                              << "Y" << 1 << "TA"
                              << "TA20270001"
                              << "TA20270002";
    QTest::newRow("yy99999") << "yy99999"
                             << "N"
                             << "Y" << 1 << "TA"
                             << "TA2700001"
                             << "TA2700002";
    QTest::newRow("99999") << "99999"
                           << "N"
                           << "Y" << 1 << "TA"
                           << "TA00001"
                           << "TA00002";
    QTest::newRow("yymm99") << "yymm99"
                            << "N"
                            << "Y" << 1 << "TA"
                            << "TA270301"
                            << "TA270302";
    QTest::newRow("9999/yy") << "9999/yy"
                             << "N"
                             << "Y" << 1 << "TA"
                             << "TA0001/27"
                             << "TA0002/27";
    QTest::newRow("yy/99999") << "yy/99999"
                              << "N"
                              << "Y" << 1 << "TA"
                              << "TA27/00001"
                              << "TA27/00002";
    // With increment 5 the first number is the increment itself (000005), then 000010; the counter
    // does not start at 1.
    QTest::newRow("999999 by 5") << "999999"
                                 << "N"
                                 << "Y" << 5 << "TA"
                                 << "TA000005"
                                 << "TA000010";
    QTest::newRow("increment 0 counts as 1") << "99999"
                                             << "N"
                                             << "Y" << 0 << "TA"
                                             << "TA00001"
                                             << "TA00002";
    // With both flags set, the company prefix comes before the document prefix.
    QTest::newRow("both prefixes") << "yymmdd9999"
                                   << "Y"
                                   << "Y" << 1 << "TA"
                                   << "WLTA2703050001"
                                   << "WLTA2703050002";
    QTest::newRow("no prefix at all") << "yymm9999"
                                      << "N"
                                      << "N" << 1 << "TA"
                                      << "27030001"
                                      << "27030002";
    // "tc" is matched against the third prefix slot regardless of case, and the number carries the
    // stored upper-case TC.
    QTest::newRow("third prefix, small letters") << "yymm9999"
                                                 << "N"
                                                 << "Y" << 1 << "tc"
                                                 << "TC27030001"
                                                 << "TC27030002";
    QTest::newRow("empty prefix means the first") << "yymm9999"
                                                  << "N"
                                                  << "Y" << 1 << ""
                                                  << "TA27030001"
                                                  << "TA27030002";
    QTest::newRow("method in capitals") << "YYMM9999"
                                        << "N"
                                        << "Y" << 1 << "TA"
                                        << "TA27030001"
                                        << "TA27030002";
}

// Both draws go through one connection on one date, so the second checks the step and the first
// checks the starting value.
void tst_proc_docno::numberFormat()
{
    QFETCH(QString, method);
    QFETCH(QString, coPrefix);
    QFETCH(QString, usePrefix);
    QFETCH(int, increment);
    QFETCH(QString, prefix);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addDocType(db, method, coPrefix, usePrefix, increment);
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", prefix), first);
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", prefix), second);
}

// The date parts of the method decide which counter a draw uses: yymmdd restarts daily, yymm
// monthly, yy yearly, and a method with no date part keeps one counter. For example, monthly from
// 03/05/2027 to 04/01/2027 gives TA27040001 because April has its own counter. The "same month
// next year" row shows that the year is part of the monthly counter too.
void tst_proc_docno::counterScope_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("firstDate");
    QTest::addColumn<QString>("secondDate");
    QTest::addColumn<QString>("second"); // the number drawn on the second date after one on the first
    QTest::newRow("daily, same day") << "yymmdd9999"
                                     << "03/05/2027"
                                     << "03/05/2027"
                                     << "TA2703050002";
    QTest::newRow("daily, next day") << "yymmdd9999"
                                     << "03/05/2027"
                                     << "03/06/2027"
                                     << "TA2703060001";
    QTest::newRow("monthly, same month") << "yymm9999"
                                         << "03/05/2027"
                                         << "03/28/2027"
                                         << "TA27030002";
    QTest::newRow("monthly, next month") << "yymm9999"
                                         << "03/05/2027"
                                         << "04/01/2027"
                                         << "TA27040001";
    QTest::newRow("monthly, same month next year") << "yymm9999"
                                                   << "03/05/2027"
                                                   << "03/05/2028"
                                                   << "TA28030001";
    QTest::newRow("yearly, other month") << "yy9999"
                                         << "03/05/2027"
                                         << "12/31/2027"
                                         << "TA270002";
    QTest::newRow("yearly, next year") << "yy9999"
                                       << "12/31/2027"
                                       << "01/01/2028"
                                       << "TA280001";
    QTest::newRow("no date part never restarts") << "99999"
                                                 << "12/31/2027"
                                                 << "01/01/2028"
                                                 << "TA00002";
}

void tst_proc_docno::counterScope()
{
    QFETCH(QString, method);
    QFETCH(QString, firstDate);
    QFETCH(QString, secondDate);
    QFETCH(QString, second);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addDocType(db, method, "N", "Y", 1);
    // The first number only has to come out; its shape is checked by numberFormat.
    const QString first = draw(db, "TSTDOC", firstDate, "TA");
    QVERIFY2(!first.startsWith("ERROR"), qPrintable(first));
    QCOMPARE(draw(db, "TSTDOC", secondDate, "TA"), second);
}

// Without the prefix in the number, separate counters per prefix would repeat numbers.
void tst_proc_docno::prefixesShareCounterWithoutPrefix()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addDocType(db, "yymm9999", "N", "N", 1);
    // TA and TC share one counter here, so the sequence runs 1, 2, 3 across both prefixes.
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", "TA"), QStringLiteral("27030001"));
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", "TC"), QStringLiteral("27030002"));
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", "TA"), QStringLiteral("27030003"));
}

// Each row expects a refusal whose message contains the given text. "part of a prefix" passes T,
// the leading letter of TA, and is still refused, so a prefix must match a slot in full. The two
// method rows store an empty or unrecognised SEQMETHOD.
void tst_proc_docno::refusals_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown document type") << "yymm9999"
                                           << "NOSUCH"
                                           << "TA"
                                           << "no numbering settings";
    QTest::newRow("prefix of no slot") << "yymm9999"
                                       << "TSTDOC"
                                       << "ZZ"
                                       << "is not a prefix";
    QTest::newRow("part of a prefix") << "yymm9999"
                                      << "TSTDOC"
                                      << "T"
                                      << "is not a prefix";
    QTest::newRow("empty method") << ""
                                  << "TSTDOC"
                                  << "TA"
                                  << "no valid sequence method";
    QTest::newRow("unknown method") << "yyyymmdd"
                                    << "TSTDOC"
                                    << "TA"
                                    << "no valid sequence method";
}

void tst_proc_docno::refusals()
{
    QFETCH(QString, method);
    QFETCH(QString, doc);
    QFETCH(QString, prefix);
    QFETCH(QString, message);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // TSTDOC is inserted in every row with the row's method, so the rows differ only in doc,
    // prefix or method.
    addDocType(db, method, "N", "Y", 1);
    const QString answer = draw(db, doc, "03/05/2027", prefix);
    QVERIFY2(answer.startsWith("ERROR") && answer.contains(message), qPrintable(answer));
    // "1=1" matches any row, so -1 here means RV_SEQ holds no row at all.
    QCOMPARE(counter(db, "1=1"), -1); // no counter was started
}

// A sequence beyond its nines would no longer sort; the refusal leaves the counter as it was.
void tst_proc_docno::usedUpSequenceLeavesCounter()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addDocType(db, "yymm99", "N", "Y", 1);
    // Seeds the March 2027 counter of TA at 98, with DAYNO 0, and the 03/05 draw below picks up
    // this row. It gives 99, the last value two digits can hold.
    TESTDB_EXEC(db, "insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
                    "values ('S1', 'A', 'TA', 2027, 3, 0, 98)");
    QCOMPARE(draw(db, "TSTDOC", "03/05/2027", "TA"), QStringLiteral("TA270399"));
    // 03/06 is still March, so it hits the same counter, now at 99, and must be refused.
    const QString refused = draw(db, "TSTDOC", "03/06/2027", "TA");
    QVERIFY2(refused.startsWith("ERROR") && refused.contains("used up"), qPrintable(refused));
    QCOMPARE(counter(db, "KEYNO = 'S1'"), 99);
    QCOMPARE(draw(db, "TSTDOC", "04/01/2027", "TA"), QStringLiteral("TA270401")); // next month is fresh
}

// Pairs each demo document type with the prefix its numbers carry, which is not always the type
// name: SO gives SD and SALE gives SO. The doc text also serves as the row name.
void tst_proc_docno::demoDocumentTypes_data()
{
    QTest::addColumn<QString>("doc");
    QTest::addColumn<QString>("prefix");
    for (const auto &[doc, prefix] :
         std::initializer_list<std::pair<const char *, const char *>>{{"PO", "PO"},
                                                                      {"STOCKIN", "SI"},
                                                                      {"SO", "SD"},
                                                                      {"SALE", "SO"},
                                                                      {"ISSUEPLAN", "IO"},
                                                                      {"ISSUE", "IS"},
                                                                      {"ISSUEPROD", "IP"},
                                                                      {"PRODIN", "PR"},
                                                                      {"AP", "AP"},
                                                                      {"AR", "AR"},
                                                                      {"OTHERTRAN", "ST"},
                                                                      {"ZSYSLOG", "Z"}})
        QTest::newRow(doc) << doc << prefix;
}

// Every document screen of the demo gets a number with its own prefix, and the syslog numbers fit
// the 15-character key they are stored in.
void tst_proc_docno::demoDocumentTypes()
{
    QFETCH(QString, doc);
    QFETCH(QString, prefix);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // The expected text shows that each demo type numbers by day with four digits: STOCKIN, for
    // example, gives SI2612130001.
    const QString number = draw(db, doc, "12/13/2026", prefix);
    QCOMPARE(number, prefix + "2612130001");
    // OTHERTRAN's screen reads its prefix from the row; an empty text must give the same prefix.
    QCOMPARE(draw(db, doc, "12/13/2026", ""), prefix + "2612130002");
}

// Two connections of the server, each committing per call, drawing in turns.
void tst_proc_docno::interleavedConnections()
{
    TestDatabase t;
    QSqlDatabase a = t.connection("a");
    QSqlDatabase b = t.connection("b");
    QVERIFY(a.isOpen() && b.isOpen());
    QStringList fromA, fromB;
    // 200 rounds alternate a and b, so each call has to see the increment the other connection
    // committed; 400 numbers in all.
    for (int i = 0; i < 200; ++i) {
        fromA << draw(a, "PO", "12/13/2026", "PO");
        fromB << draw(b, "PO", "12/13/2026", "PO");
        QVERIFY2(!fromA.last().startsWith("ERROR"), qPrintable(fromA.last()));
        QVERIFY2(!fromB.last().startsWith("ERROR"), qPrintable(fromB.last()));
    }
    QSet<QString> all;
    QList<int> seqs;
    for (const QStringList *list : {&fromA, &fromB}) {
        for (int i = 0; i < list->size(); ++i) {
            const QString &n = list->at(i);
            // The same 15-character bound as the syslog key of demoDocumentTypes.
            QVERIFY2(n.size() <= 15, qPrintable(n));
            QVERIFY(n.startsWith("PO261213"));
            // Within one connection the sequence must rise; across connections only uniqueness is
            // checked, through the set.
            if (i > 0)
                QVERIFY2(seqOf(n) > seqOf(list->at(i - 1)), qPrintable(n));
            all.insert(n);
            seqs << seqOf(n);
        }
    }
    // A number repeated between a and b would leave the set with fewer than 400 entries.
    QCOMPARE(all.size(), 400);
    // With 400 distinct values, a sorted run from 1 to 400 means every value from 1 to 400 was
    // used exactly once.
    std::sort(seqs.begin(), seqs.end());
    QCOMPARE(seqs.first(), 1);
    QCOMPARE(seqs.last(), 400); // no number skipped either
}

// Four connections on four threads drawing as fast as they can: they collide on the counter row
// and on its first insert, and still never share a number.
void tst_proc_docno::concurrentConnections()
{
    TestDatabase t;
    QVERIFY(t.isValid());
    QSemaphore start;
    const int threads = 4, each = 100;
    // Each Drawer stays in the vector until the test returns; its fields are read only after its
    // wait().
    std::vector<std::unique_ptr<Drawer>> drawers;
    for (int i = 0; i < threads; ++i) {
        drawers.push_back(std::make_unique<Drawer>(t.path(), each, &start));
        // A started thread opens its connection, then blocks in acquire until the release below.
        drawers.back()->start();
    }
    // One call hands out every permit, so all blocked threads continue at once.
    start.release(threads);
    // Each wait allows up to 240 seconds; a timeout fails the test.
    for (auto &d : drawers)
        QVERIFY(d->wait(240000));

    QSet<QString> all;
    for (auto &d : drawers) {
        QVERIFY2(d->error.isEmpty(), qPrintable(d->error));
        QCOMPARE(d->numbers.size(), each);
        for (int i = 0; i < d->numbers.size(); ++i) {
            QVERIFY2(d->numbers[i].size() <= 15, qPrintable(d->numbers[i]));
            if (i > 0)
                QVERIFY2(seqOf(d->numbers[i]) > seqOf(d->numbers[i - 1]), qPrintable(d->numbers[i]));
            all.insert(d->numbers[i]);
        }
    }
    // 4 threads times 100 draws must give 400 distinct numbers.
    QCOMPARE(all.size(), threads * each);
    // The PO counter for 13 December 2026 must end at exactly 400, so every increment produced a
    // returned number.
    QCOMPARE(counter(t.connection(), "PREFIXID = 'PO' and YEARNO = 2026 and MONTHNO = 12 and DAYNO = 13"),
             threads * each);
}

// A caller that draws inside a longer transaction must not hold the counter for everybody else, and
// its number stays used even when its own work is rolled back.
void tst_proc_docno::openTransactionDoesNotBlockOthers()
{
    TestDatabase t;
    QSqlDatabase a = t.connection("a");
    QSqlDatabase b = t.connection("b");
    // The open transaction on a means the draw below runs inside a's unfinished work.
    QVERIFY(a.transaction());
    const QString first = draw(a, "PO", "12/13/2026", "PO");
    QCOMPARE(first, QStringLiteral("PO2612130001"));
    // Same thread: were the counter row still locked by a's transaction, this would wait for ever.
    QCOMPARE(draw(b, "PO", "12/13/2026", "PO"), QStringLiteral("PO2612130002"));
    // Rolling back a does not return its number: b's next draw is 0003, not 0002.
    QVERIFY(a.rollback());
    QCOMPARE(draw(b, "PO", "12/13/2026", "PO"), QStringLiteral("PO2612130003"));
}

QTEST_GUILESS_MAIN(tst_proc_docno)
#include "tst_proc_docno.moc"
