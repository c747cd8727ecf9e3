/*
 * Drives the database through a PostingFixture to check its guards on documents. It covers changes
 * dated in a locked business month, stored lines pointed at other source lines, counters of source
 * lines that do not exist, the check procedure's findings and repairs, and document-number
 * counters set below stored numbers. Helpers build each document kind's inserts as pairs of SQL
 * text and bind values, store a header with one line in one transaction, and turn a document into
 * text for before/after comparison. Lock and repoint refusals are tried through runAsClerk, while
 * setup, locking and the owner's edits go through run.
 */
#include <QtTest>

#include "posting_fixture.h"

// What the database keeps of the documents whatever statement a workstation sends: nothing of a locked
// month is added, changed or deleted (receipts, deliveries, issues, production receipts, production from
// stock, headers and lines), a stored line keeps the order, plan or issue line it was taken from, the
// counters of those lines name no missing line, the database check finds a counter bent behind the
// postings' back, and a document-number counter never goes below a number stored under it.
namespace {

// The raw item put on every line newLine builds, on purchase and sales order lines, and on the
// stock received by stock().
const QString kGuardItem = QStringLiteral("GRD-A");
// The product named by issue and production headers and by production plan lines; one test also
// delivers it from kGuardFinished.
const QString kGuardProduct = QStringLiteral("GRD-P");
// Raw warehouse: stock() receives into it, and receipt, delivery, issue and production-from-stock
// lines put into it or take from it.
const QString kGuardRaw = QStringLiteral("WH01");
// Finished warehouse where both production headers put the product.
const QString kGuardFinished = QStringLiteral("WH02");
// Department code, written to WHVNO of issue headers and production receipt lines and to DEPTVNO
// of production receipt headers.
const QString kGuardDept = QStringLiteral("D01");
// Text the refusal must contain when a change touches a locked month; it is matched with contains,
// so the message may carry more, such as the named month.
const QString kGuardLocked = QStringLiteral("该日期的月份数据已被锁定");

// A day in a business month three months back: the month the tests lock.
QDate guard_locked_day()
{
    // Day 10 lies before the 20th on which a business month ends, so it falls in the business
    // month of its calendar month, and so does the day before it, used by stock().
    const QDate d = QDate::currentDate().addMonths(-3);
    return QDate(d.year(), d.month(), 10);
}

// One value per pair of header and line tables; the locked-month test runs every kind.
enum class GuardKind { Receipt, Delivery, Issue, ProductionReceipt, ProductionFromStock };

struct GuardTables
{
    QString header, line;
};

// Header and line table names spliced into SQL text by snapshot, newLine and the tests; the last
// empty return is reached only for a value outside the enum.
GuardTables guard_tables(GuardKind kind)
{
    switch (kind) {
    case GuardKind::Receipt:
        return {"STOCKINH", "STOCKINL"};
    case GuardKind::Delivery:
        return {"SALEH", "SALEL"};
    case GuardKind::Issue:
        return {"ISSUEH", "ISSUEL"};
    case GuardKind::ProductionReceipt:
        return {"ISSUEPRODH", "ISSUEPRODL"};
    case GuardKind::ProductionFromStock:
        return {"PRODH", "PRODL"};
    }
    return {};
}

} // namespace

// Registers GuardKind with Qt's meta-type system so QTest::addColumn<GuardKind> and QFETCH can
// carry it in data rows.
Q_DECLARE_METATYPE(GuardKind)

class tst_document_guards : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init before and cleanup after every test function and every data row, so each
    // run opens the fixture anew.
    void init() { QVERIFY(f.open()); }
    void cleanup() { f.close(); }

    void lockedMonth_refusesEveryChange_data();
    void lockedMonth_refusesEveryChange();
    void lockedMonthsDocuments_stillServeLaterOnes();
    void storedLine_keepsItsSourceLine_data();
    void storedLine_keepsItsSourceLine();
    void counterOfAMissingLine_refused_data();
    void counterOfAMissingLine_refused();
    void check_findsBentCountersAndMissingLines();
    void counter_neverBelowAStoredNumber();

private:
    // Stock of kGuardItem in kGuardRaw, received (as the owner) on a day of the locked month.
    void stock(double qty);
    // A document of the kind dated on day, stored as the owner; its key. A production receipt uses
    // the issue line *issueLine (stored first when empty).
    QString store(GuardKind kind, const QDate &day, QString *issueLine = nullptr);
    // A new header of the kind dated on day, with key and number.
    QPair<QString, QVariantList> newHeader(GuardKind kind, const QString &key, const QDate &day);
    // A second line for the document key.
    QPair<QString, QVariantList> newLine(GuardKind kind, const QString &key, const QString &issueLine);
    QString snapshot(GuardKind kind, const QString &key);
    // Upserts the RV_PERIOD row keyed by BUSINESS_MONTH of day through run, so the owner sets the
    // lock and a second call flips the same row.
    void setLock(const QDate &day, bool locked)
    {
        const QString e = f.run("update or insert into RV_PERIOD (TRANYEAR, ISLOCKED) values "
                                "(BUSINESS_MONTH(cast(? as date)), ?) matching (TRANYEAR)",
                                {day, locked ? "Y" : "N"});
        QVERIFY2(e.isEmpty(), qPrintable(e));
    }
    // An order line (purchase or sales order, or production plan) of qty of kGuardItem; its SOURCENO.
    QString orderLine(const QString &header, double qty);
    QString checkFindings(const QString &staff, const QString &update);

    // Connection and posting helpers shared by all tests; opened in init and closed in cleanup.
    PostingFixture f;
};

void tst_document_guards::stock(double qty)
{
    // Received at 08:00 the day before guard_locked_day, still in the locked business month, at
    // unit price 2; an empty key fails the test.
    QVERIFY(!f.receive(kGuardItem, kGuardRaw, qty, 2, QDateTime(guard_locked_day().addDays(-1), QTime(8, 0)))
                 .isEmpty());
}

// f.newDocNo is called while the pair is built, so the number is fixed before the statement runs
// and stays the same if the statement is run again.
QPair<QString, QVariantList> tst_document_guards::newHeader(GuardKind kind, const QString &key,
                                                            const QDate &day)
{
    switch (kind) {
    case GuardKind::Receipt:
        return {
            "insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, OTAMT, PAIDAMT, "
            "STATUS) values (?, 'SI', ?, ?, 'V0001', 'v', 0, 0, 'O')",
            {key, f.newDocNo("STOCKIN", "SI"), day}};
    case GuardKind::Delivery:
        return {
            "insert into SALEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, OTAMT, PAIDAMT, STATUS) "
            "values (?, 'SO', ?, ?, 'C000001', 'c', 0, 0, 'O')",
            {key, f.newDocNo("SALE", "SO"), day}};
    // Issue header for 5 of kGuardProduct, with the department code as its WHVNO.
    case GuardKind::Issue:
        return {
            "insert into ISSUEH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, WHVNO, WHCNAME, "
            "WHUNITNO, ISSUETYPE, STATUS) values (?, 'IS', ?, ?, ?, 'p', 5, ?, 'd', 'PCS', '生产领料', 'O')",
            {key, f.newDocNo("ISSUE", "IS"), day, kGuardProduct, kGuardDept}};
    // Production receipt of 2 of the product into kGuardFinished for kGuardDept; its line, built
    // by newLine, names an issue line.
    case GuardKind::ProductionReceipt:
        return {"insert into ISSUEPRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, "
                "WHVNO, "
                "UNITPRICE, AMOUNT, STATUS, DEPTVNO, PRODTYPE) values (?, 'IP', ?, ?, ?, 'p', 2, 0, ?, 0, 0, "
                "'O', "
                "?, '生产入库')",
                {key, f.newDocNo("ISSUEPROD", "IP"), day, kGuardProduct, kGuardFinished, kGuardDept}};
    // Production of 2 of the product into kGuardFinished; its material comes from the PRODL line.
    case GuardKind::ProductionFromStock:
        return {"insert into PRODH (KEYNO, PREFIXID, VTXNO, BOOKDATE, ITEMNO, ITEMCNAME, QTY, USEQTY, WHVNO, "
                "UNITPRICE, AMOUNT, STATUS) values (?, 'PR', ?, ?, ?, 'p', 2, 0, ?, 0, 0, 'O')",
                {key, f.newDocNo("PRODIN", "PR"), day, kGuardProduct, kGuardFinished}};
    }
    return {};
}

QPair<QString, QVariantList> tst_document_guards::newLine(GuardKind kind, const QString &key,
                                                          const QString &issueLine)
{
    const int iseq = f.count(
        "select coalesce(max(ISEQ), 0) + 1 from " + guard_tables(kind).line + " where KEYNO = ?", {key});
    switch (kind) {
    // Receipt line: 1 into kGuardRaw at price 2, amount 2.
    case GuardKind::Receipt:
        return {
            "insert into STOCKINL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, WHVNO, UNITQTY, UNITNO, QTY, "
            "UNITPRICE, AMOUNT, STATUS) values (?, ?, ?, 'x', 'PCS', ?, 1, 'PCS', 1, 2, 2, 'O')",
            {key, iseq, kGuardItem, kGuardRaw}};
    // Delivery line: 1 from kGuardRaw at price 3.
    case GuardKind::Delivery:
        return {"insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
                "UNITPRICE, HUIKOUAMT, AMOUNT, STATUS) values (?, ?, ?, 'x', ?, 'PCS', 1, 'PCS', 1, 3, 0, 3, "
                "'O')",
                {key, iseq, kGuardItem, kGuardRaw}};
    // Issue line takes 4 of the raw item with nothing used yet.
    case GuardKind::Issue:
        return {"insert into ISSUEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, UNITQTY, UNITNO, WHUNITNO, QTY, USEQTY, "
                "WHVNO) values (?, ?, ?, 'x', 4, 'PCS', 'PCS', 4, 0, ?)",
                {key, iseq, kGuardItem, kGuardRaw}};
    // The only line that uses issueLine: it posts 1 against that issue line, raising its USEQTY,
    // with the department code as its WHVNO.
    case GuardKind::ProductionReceipt:
        return {"insert into ISSUEPRODL (KEYNO, ISEQ, ITEMNO, QTY, WHVNO, ISSUESOURCENO, WHUNITNO) "
                "values (?, ?, ?, 1, ?, ?, 'PCS')",
                {key, iseq, kGuardItem, kGuardDept, issueLine}};
    // Uses 1 of the raw item from kGuardRaw as material.
    case GuardKind::ProductionFromStock:
        return {"insert into PRODL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, QTY, WHVNO) values (?, ?, ?, 'x', 1, ?)",
                {key, iseq, kGuardItem, kGuardRaw}};
    }
    return {};
}

// A production receipt given no issue line first stores an issue on the same day and takes its one
// line's SOURCENO; the recursion stops there, since an issue needs no issue line. The line used is
// written back through issueLine; for other kinds issueLine is left as it was.
QString tst_document_guards::store(GuardKind kind, const QDate &day, QString *issueLine)
{
    QString issueSource;
    if (kind == GuardKind::ProductionReceipt) {
        issueSource = issueLine && !issueLine->isEmpty() ? *issueLine : QString();
        if (issueSource.isEmpty()) {
            const QString issue = store(GuardKind::Issue, day);
            issueSource = f.value("select SOURCENO from ISSUEL where KEYNO = ?", {issue}).toString();
        }
        if (issueLine)
            *issueLine = issueSource;
    }
    const QString key = f.newKey();
    // Header and first line go in one transaction as the owner; on error the key is dropped and an
    // empty string returned, which callers test with isEmpty.
    const QString e = f.inTransaction({newHeader(kind, key, day), newLine(kind, key, issueSource)});
    if (!e.isEmpty()) {
        qWarning("store: %s", qPrintable(e));
        return {};
    }
    return key;
}

// Header date, remark and status, then the line count and each line's ISEQ=QTY plus remark, as one
// string; an equal string after a refused statement shows nothing changed.
QString tst_document_guards::snapshot(GuardKind kind, const QString &key)
{
    const GuardTables t = guard_tables(kind);
    return f
        .value("select cast(h.BOOKDATE as varchar(30)) || '|' || coalesce(h.REMARK, '') || '|' || "
               "coalesce(h.STATUS, '') || '|' || (select count(*) || ':' || coalesce(list(l.ISEQ || '=' || "
               "l.QTY || coalesce(l.REMARK, '')), '') from "
                   + t.line + " l where l.KEYNO = h.KEYNO) from " + t.header + " h where h.KEYNO = ?",
               {key})
        .toString();
}

// Every kind crossed with every action gives 45 rows, named like "issue line deleted".
void tst_document_guards::lockedMonth_refusesEveryChange_data()
{
    QTest::addColumn<GuardKind>("kind");
    QTest::addColumn<QString>("action");
    const QList<QPair<const char *, GuardKind>> kinds{
        {"receipt", GuardKind::Receipt},
        {"delivery", GuardKind::Delivery},
        {"issue", GuardKind::Issue},
        {"production receipt", GuardKind::ProductionReceipt},
        {"production from stock", GuardKind::ProductionFromStock}};
    const QStringList actions{"changed",      "re-dated out of it", "cancelled",
                              "deleted",      "line changed",       "line added",
                              "line deleted", "new in it",          "re-dated into it"};
    for (const auto &k : kinds)
        for (const QString &a : actions)
            QTest::addRow("%s %s", k.first, qPrintable(a)) << k.second << a;
}

// Each change tried by the program's database user in a locked month is refused and leaves the document
// as it was; the same statement goes through once the month is open again.
void tst_document_guards::lockedMonth_refusesEveryChange()
{
    QFETCH(GuardKind, kind);
    QFETCH(QString, action);
    const GuardTables t = guard_tables(kind);
    const QDate day = guard_locked_day();
    // Stock bought just before the document day lets the lines that take the raw item post.
    stock(50);
    QString issueLine;
    // issueLine receives the issue line a production receipt used, so "line added" can point a
    // second line at the same one.
    const QString key = store(kind, day, &issueLine);
    QVERIFY(!key.isEmpty());
    const QString newKey = f.newKey();
    // To test moving a document into the locked month, the clerk stores a header dated today while
    // the month is open; the statement later tries to re-date it.
    if (action == "re-dated into it") {
        const auto today = newHeader(kind, newKey, QDate::currentDate());
        QCOMPARE(f.runAsClerk(today.first, today.second), QString());
    }
    // The lock comes after the document is stored, so the document itself was accepted; before is
    // taken under the lock.
    setLock(day, true);
    const QString before = snapshot(kind, key);

    // Each action maps to one clerk statement: "new in it" inserts a header dated in the locked
    // month, "line added" a line with the next ISEQ.
    QPair<QString, QVariantList> statement;
    if (action == "changed")
        statement = {"update " + t.header + " set REMARK = 'changed' where KEYNO = ?", {key}};
    else if (action == "re-dated out of it")
        statement = {"update " + t.header + " set BOOKDATE = current_date where KEYNO = ?", {key}};
    else if (action == "cancelled")
        statement = {"update " + t.header + " set STATUS = 'X' where KEYNO = ?", {key}};
    else if (action == "deleted")
        statement = {"delete from " + t.header + " where KEYNO = ?", {key}};
    else if (action == "line changed")
        statement = {"update " + t.line + " set REMARK = 'changed' where KEYNO = ?", {key}};
    else if (action == "line added")
        statement = newLine(kind, key, issueLine);
    else if (action == "line deleted")
        statement = {"delete from " + t.line + " where KEYNO = ?", {key}};
    else if (action == "new in it")
        statement = newHeader(kind, newKey, day);
    else if (action == "re-dated into it")
        statement = {"update " + t.header + " set BOOKDATE = ? where KEYNO = ?", {day, newKey}};

    const QString refused = f.runAsClerk(statement.first, statement.second);
    QVERIFY2(refused.contains(kGuardLocked), qPrintable(refused));
    // the month to unlock is named with its days (a business month ends on the 20th)
    const QDate last(day.year(), day.month(), 20);
    // For day 10 of month M the expected text gives M as yyyyMM and the range from the 21st of the
    // month before to the 20th of M; in January addMonths(-1) steps back to December of the year
    // before.
    const QString named =
        QStringLiteral("锁定的月份: ") + day.toString(QStringLiteral("yyyyMM")) + QStringLiteral(" (")
        + last.addMonths(-1).addDays(1).toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" - ")
        + last.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(")");
    QVERIFY2(refused.contains(named), qPrintable(refused));
    // Header and lines must be as before; the two checks below cover the statements aimed at
    // newKey rather than key.
    QCOMPARE(snapshot(kind, key), before);
    if (action == "new in it")
        QCOMPARE(f.count("select count(*) from " + t.header + " where KEYNO = ?", {newKey}), 0);
    if (action == "re-dated into it")
        QCOMPARE(
            f.value("select cast(BOOKDATE as date) from " + t.header + " where KEYNO = ?", {newKey}).toDate(),
            QDate::currentDate());

    // Rerunning the same statement with the same bind values after unlocking must succeed, so the
    // refusal came from the lock alone.
    setLock(day, false);
    QCOMPARE(f.runAsClerk(statement.first, statement.second), QString());
}

// A document of a locked month still gives what later documents take from it: goods received or made
// then are delivered now (the receipt line's or production's used quantity rises), an issue line of then
// is used by a production receipt now (its used quantity rises). The owner is not held back by the lock.
void tst_document_guards::lockedMonthsDocuments_stillServeLaterOnes()
{
    const QDate day = guard_locked_day();
    // Ten at price 2 received on the locked day; layer is the receipt line's WHLKEYNO, used below
    // to read its USEQTY.
    const QString layer = f.receive(kGuardItem, kGuardRaw, 10, 2, QDateTime(day, QTime(8, 0)));
    QString issueLine;
    QVERIFY(!store(GuardKind::Issue, day, &issueLine).isEmpty()); // takes 4 of the 10
    // store writes issueLine only for a production receipt, so the issue line's SOURCENO is read
    // back here by item.
    issueLine = f.value("select SOURCENO from ISSUEL where ITEMNO = ?", {kGuardItem}).toString();
    const QString made = store(GuardKind::ProductionFromStock, day); // 2 of the product, 1 of the 10
    QVERIFY(!made.isEmpty());
    setLock(day, true);

    const QString sale = f.newKey();
    // A delivery dated today, sent by the clerk, takes 1 of the raw item from the locked month's
    // receipt.
    const auto header = newHeader(GuardKind::Delivery, sale, QDate::currentDate());
    QCOMPARE(f.runAsClerk(header.first, header.second), QString());
    const auto line = newLine(GuardKind::Delivery, sale, QString());
    QCOMPARE(f.runAsClerk(line.first, line.second), QString());
    // 6 used on the receipt line is 4 issued, 1 used by production and 1 just delivered.
    QCOMPARE(f.number("select USEQTY from STOCKINL where WHLKEYNO = ?", {layer}), 6.0);
    QCOMPARE(
        f.runAsClerk(
            "insert into SALEL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, UNITNO, QTY, "
            "UNITPRICE, HUIKOUAMT, AMOUNT, STATUS) values (?, 2, ?, 'p', ?, 'PCS', 1, 'PCS', 1, 3, 0, 3, "
            "'O')",
            {sale, kGuardProduct, kGuardFinished}),
        QString());
    QCOMPARE(f.number("select USEQTY from PRODH where KEYNO = ?", {made}), 1.0);

    // A production receipt dated today posts 1 against the locked month's issue line, so that
    // line's USEQTY goes from 0 to 1.
    const QString prod = f.newKey();
    const auto prodHeader = newHeader(GuardKind::ProductionReceipt, prod, QDate::currentDate());
    QCOMPARE(f.runAsClerk(prodHeader.first, prodHeader.second), QString());
    const auto prodLine = newLine(GuardKind::ProductionReceipt, prod, issueLine);
    QCOMPARE(f.runAsClerk(prodLine.first, prodLine.second), QString());
    QCOMPARE(f.number("select USEQTY from ISSUEL where SOURCENO = ?", {issueLine}), 1.0);

    // the owner may mend what it must
    QCOMPARE(f.run("update STOCKINL set REMARK = 'mended' where WHLKEYNO = ?", {layer}), QString());
}

// Stores a header dated today and one line as the owner. source is a fresh key written as the
// line's SOURCENO and returned, so stored lines can point at it. Any header name other than POH or
// SOH builds a production plan line for kGuardProduct. USEQTY or FINISHQTY starts at 0, and order
// lines cost 1 each, so AMOUNT equals qty.
QString tst_document_guards::orderLine(const QString &header, double qty)
{
    const QString key = f.newKey();
    const QString source = f.newKey();
    QList<QPair<QString, QVariantList>> sql;
    if (header == "POH") {
        sql << qMakePair(
            QStringLiteral("insert into POH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, VENDORCNAME, "
                           "OTAMT, STATUS) values (?, 'PO', ?, current_date, 'V0001', 'v', 0, 'O')"),
            QVariantList{key, f.newDocNo("PO", "PO")});
        sql << qMakePair(
            QStringLiteral("insert into POL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHUNITNO, UNITQTY, "
                           "UNITNO, QTY, USEQTY, UNITPRICE, AMOUNT, SOURCENO, STATUS) values (?, 1, ?, "
                           "'x', 'PCS', ?, 'PCS', ?, 0, 1, ?, ?, 'O')"),
            QVariantList{key, kGuardItem, qty, qty, qty, source});
    } else if (header == "SOH") {
        sql << qMakePair(
            QStringLiteral("insert into SOH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, CUSTCNAME, OTAMT, "
                           "STATUS) values (?, 'SD', ?, current_date, 'C000001', 'c', 0, 'O')"),
            QVariantList{key, f.newDocNo("SO", "SD")});
        sql << qMakePair(
            QStringLiteral("insert into SOL (KEYNO, ISEQ, ITEMNO, ITEMCNAME, WHVNO, WHUNITNO, UNITQTY, "
                           "UNITNO, QTY, USEQTY, UNITPRICE, HUIKOUAMT, AMOUNT, SOURCENO, STATUS) values "
                           "(?, 1, ?, 'x', ?, 'PCS', ?, 'PCS', ?, 0, 1, 0, ?, ?, 'O')"),
            QVariantList{key, kGuardItem, kGuardRaw, qty, qty, qty, source});
    } else {
        sql << qMakePair(
            QStringLiteral("insert into ISSUEPLANH (KEYNO, PREFIXID, VTXNO, BOOKDATE, STATUS) values "
                           "(?, 'IO', ?, current_date, 'O')"),
            QVariantList{key, f.newDocNo("ISSUEPLAN", "IO")});
        sql << qMakePair(
            QStringLiteral("insert into ISSUEPLANL (KEYNO, ISEQ, ITEMNO, WHUNITNO, QTY, FINISHQTY, "
                           "SOURCENO) values (?, 1, ?, 'PCS', ?, 0, ?)"),
            QVariantList{key, kGuardProduct, qty, source});
    }
    const QString e = f.inTransaction(sql);
    if (!e.isEmpty())
        qWarning("order line: %s", qPrintable(e));
    // An empty string on failure, after a warning, so callers comparing counters fail plainly.
    return e.isEmpty() ? source : QString();
}

void tst_document_guards::storedLine_keepsItsSourceLine_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    // Four links times three targets gives 12 rows: a second real source line, a key no line has,
    // and an empty string.
    for (const char *link : {"receipt line", "delivery line", "production receipt", "material line"}) {
        QTest::addRow("%s to another line", link) << link << "other";
        QTest::addRow("%s to no line", link) << link << "BOGUS";
        QTest::addRow("%s to nothing", link) << link << "";
    }
}

// A stored line pointed at another source line (or none) would leave its own source line short of what
// it received, delivered, completed or used, and that line could then be taken again in full.
void tst_document_guards::storedLine_keepsItsSourceLine()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    // Stock is needed for the delivery and issue lines stored below.
    stock(50);
    const QDate today = QDate::currentDate();
    QString statement, counter, source, other;
    if (link == "receipt line") {
        source = orderLine("POH", 10);
        other = orderLine("POH", 10);
        const QString key = f.newKey();
        auto line = newLine(GuardKind::Receipt, key, QString());
        // The text edit adds POSOURCENO and one more placeholder; it relies on "STATUS)" and
        // "'O')" each appearing once in the receipt line statement.
        line.first.replace("STATUS)", "STATUS, POSOURCENO)").replace("'O')", "'O', ?)");
        line.second << source;
        QCOMPARE(f.inTransaction({newHeader(GuardKind::Receipt, key, today), line}), QString());
        // The key is spliced into the SQL, so the single bind value left is the new target.
        statement = "update STOCKINL set POSOURCENO = ? where KEYNO = '" + key + "'";
        counter = "select USEQTY from POL where SOURCENO = ?";
    } else if (link == "delivery line") {
        source = orderLine("SOH", 10);
        other = orderLine("SOH", 10);
        const QString key = f.newKey();
        auto line = newLine(GuardKind::Delivery, key, QString());
        line.first.replace("STATUS)", "STATUS, SOSOURCENO)").replace("'O')", "'O', ?)");
        line.second << source;
        QCOMPARE(f.inTransaction({newHeader(GuardKind::Delivery, key, today), line}), QString());
        statement = "update SALEL set SOSOURCENO = ? where KEYNO = '" + key + "'";
        counter = "select USEQTY from SOL where SOURCENO = ?";
    } else if (link == "production receipt") {
        source = orderLine("ISSUEPLANH", 10);
        other = orderLine("ISSUEPLANH", 10);
        const QString key = f.newKey();
        auto header = newHeader(GuardKind::ProductionReceipt, key, today);
        // A production receipt links to the plan on its header, and only the header is stored; the
        // plan line's FINISHQTY is the counter.
        header.first.replace("PRODTYPE)", "PRODTYPE, PLANSOURCENO)").replace("'生产入库')", "'生产入库', ?)");
        header.second << source;
        QCOMPARE(f.inTransaction({header}), QString());
        statement = "update ISSUEPRODH set PLANSOURCENO = ? where KEYNO = '" + key + "'";
        counter = "select FINISHQTY from ISSUEPLANL where SOURCENO = ?";
    } else {
        // Two issues dated today give two issue lines; in SOURCENO order the first is used by a
        // production receipt and the second stays unused.
        QVERIFY(!store(GuardKind::Issue, today).isEmpty());
        QVERIFY(!store(GuardKind::Issue, today).isEmpty());
        const QList<QSqlRecord> lines = f.rows("select SOURCENO from ISSUEL order by SOURCENO");
        QCOMPARE(lines.size(), 2);
        source = lines[0].value(0).toString();
        other = lines[1].value(0).toString();
        // source is not empty, so store uses it as the production receipt's issue line instead of
        // storing a third issue.
        QVERIFY(!store(GuardKind::ProductionReceipt, today, &source).isEmpty());
        statement = "update ISSUEPRODL set ISSUESOURCENO = ? where ISSUESOURCENO = '" + source + "'";
        counter = "select USEQTY from ISSUEL where SOURCENO = ?";
    }
    // A positive counter shows the stored line was credited to source; after the refused repoint
    // it must be unchanged and other's must still be 0.
    const double counted = f.number(counter, {source});
    QVERIFY(counted > 0);

    // "other" is replaced by the second real line; the other targets are sent as written.
    const QString refused = f.runAsClerk(statement, {target == "other" ? other : target});
    QVERIFY2(refused.contains("不能修改"), qPrintable(refused));
    QCOMPARE(f.number(counter, {source}), counted);
    QCOMPARE(f.number(counter, {other}), 0.0);
}

void tst_document_guards::counterOfAMissingLine_refused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("message");
    QTest::newRow("purchase order line") << "POL"
                                         << "采购订单明细 [NOPE] 不存在";
    QTest::newRow("sales order line") << "SOL"
                                      << "销售订单明细 [NOPE] 不存在";
    QTest::newRow("issue line") << "ISSUEL"
                                << "领料明细 [NOPE] 不存在";
    QTest::newRow("plan line") << "ISSUEPLANL"
                               << "生产计划明细 [NOPE] 不存在";
}

// A document line naming a source line that is not there counts nowhere: the posting refuses it, both
// ways, instead of moving nothing; a receipt line imported from no order line is refused with it.
void tst_document_guards::counterOfAMissingLine_refused()
{
    QFETCH(QString, table);
    QFETCH(QString, message);
    // Both signs are refused, so neither adding nor taking back a quantity passes on a missing
    // line.
    for (double qty : {1.0, -1.0}) {
        const QString refused = f.run("execute procedure SOURCE_COUNTER_ADD(?, 'NOPE', ?)", {table, qty});
        QVERIFY2(refused.contains(message), qPrintable(refused));
    }
    // For purchase order lines the same refusal comes from posting a receipt line whose POSOURCENO
    // is 'NOPE'; the whole transaction fails and no header is left.
    if (table == "POL") {
        const QString key = f.newKey();
        auto line = newLine(GuardKind::Receipt, key, QString());
        line.first.replace("STATUS)", "STATUS, POSOURCENO)").replace("'O')", "'O', 'NOPE')");
        QVERIFY(f.inTransaction({newHeader(GuardKind::Receipt, key, QDate::currentDate()), line})
                    .contains(message));
        QCOMPARE(f.count("select count(*) from STOCKINH where KEYNO = ?", {key}), 0);
    }
}

// Runs SP_CHECKLIST for staff with update 'Y' or 'N' and returns each finding as
// CHECKID:FOUNDQTY:EXPECTQTY:REPAIRED, joined by spaces and empty when there are none; REFNO is
// read but left out. On failure it returns the error in angle brackets, so a comparison with
// findings fails and shows it.
QString tst_document_guards::checkFindings(const QString &staff, const QString &update)
{
    // the check writes its findings (and repairs): committed before they are read
    QSqlDatabase db = f.db();
    db.transaction();
    {
        // The query lives only in this block, so it no longer exists when commit runs.
        QSqlQuery run(db);
        run.prepare("select OCOUNTER from SP_CHECKLIST(?, null, null, ?)");
        run.addBindValue(staff);
        run.addBindValue(update);
        // The procedure must return a row; no row is treated like an exec error and rolled back.
        if (!run.exec() || !run.next()) {
            const QString e = PostingFixture::errorOf(run);
            db.rollback();
            return "<" + e + ">";
        }
    }
    db.commit();
    QStringList out;
    for (const QSqlRecord &r : f.rows("select CHECKID, REFNO, FOUNDQTY, EXPECTQTY, REPAIRED from Z_CHECKLIST "
                                      "where STAFF = ? order by SEQNO",
                                      {staff}))
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(r.value(0).toString(), r.value(2).toString(), r.value(3).toString(),
                        r.value(4).toString());
    return out.join(' ');
}

// The owner can write anything: a received quantity set behind the postings' back is found and repaired
// to what the receipts say; a receipt line left pointing at an order line the owner deleted is found.
void tst_document_guards::check_findsBentCountersAndMissingLines()
{
    const QString source = orderLine("POH", 10);
    const QString key = f.newKey();
    auto line = newLine(GuardKind::Receipt, key, QString());
    line.first.replace("STATUS)", "STATUS, POSOURCENO)").replace("'O')", "'O', ?)");
    line.second << source;
    QCOMPARE(f.inTransaction({newHeader(GuardKind::Receipt, key, QDate::currentDate()), line}), QString());
    // The receipt line's quantity 1 is counted on the order line.
    QCOMPARE(f.number("select USEQTY from POL where SOURCENO = ?", {source}), 1.0);
    // With nothing bent, the check reports nothing.
    QCOMPARE(checkFindings("S1", "N"), QString());

    QCOMPARE(f.run("update POL set USEQTY = 7 where SOURCENO = ?", {source}), QString());
    // Found 7, expected 1 from the receipts, and not repaired under 'N'; under 'Y' the same
    // finding is marked repaired and USEQTY is back to 1.
    QCOMPARE(checkFindings("S1", "N"), QStringLiteral("POL-RECEIVED:7:1:N"));
    QCOMPARE(checkFindings("S1", "Y"), QStringLiteral("POL-RECEIVED:7:1:Y"));
    QCOMPARE(f.number("select USEQTY from POL where SOURCENO = ?", {source}), 1.0);
    QCOMPARE(checkFindings("S1", "N"), QString());

    QCOMPARE(f.run("update POL set USEQTY = 0 where SOURCENO = ?", {source}), QString());
    QCOMPARE(f.run("delete from POL where SOURCENO = ?", {source}), QString());
    // With the order line deleted, the receipt line still counts 1 against an expected 0, and this
    // finding stays unrepaired even under 'Y'.
    QCOMPARE(checkFindings("S1", "Y"), QStringLiteral("POL-MISSING:1:0:N"));
}

// A counter set below the highest number stored under it would hand that number out again; at or above
// it is accepted. A new counter starts after a number of its shape already stored (a typed one).
void tst_document_guards::counter_neverBelowAStoredNumber()
{
    // A number is the prefix, two-digit year, month and day, then a four-digit running number; the
    // first call for a new day gives 0001, the next 0002.
    QCOMPARE(f.value("select ODOCNO from SP_GETNEWDOCNO('STOCKIN', timestamp '2031-05-06 10:00:00', 'SI')")
                 .toString(),
             QStringLiteral("SI3105060001"));
    const QString second =
        f.value("select ODOCNO from SP_GETNEWDOCNO('STOCKIN', timestamp '2031-05-06 10:00:00', "
                "'SI')")
            .toString();
    QCOMPARE(second, QStringLiteral("SI3105060002"));
    // Storing the second number under K2 makes 2 the highest number stored for that day's counter.
    QCOMPARE(
        f.run("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, STATUS) values ('K2', 'SI', "
              "?, timestamp '2031-05-06 10:00:00', 'V0001', 'O')",
              {second}),
        QString());
    // NUM of the RV_SEQ row for prefix SI on that day is the running number the counter last gave.
    const QString counter =
        "update RV_SEQ set NUM = ? where PREFIXID = 'SI' and YEARNO = 2031 and MONTHNO = 5 "
        "and DAYNO = 6";
    // 1 is below the stored 2 and is refused with a message naming 2 and the stored number; 2, 5
    // and then 3 are accepted, so lowering is allowed while the value stays at or above 2.
    const QString refused = f.run(counter, {1});
    QVERIFY2(refused.contains("不能小于 2") && refused.contains(second), qPrintable(refused));
    QCOMPARE(f.run(counter, {2}), QString());
    QCOMPARE(f.run(counter, {5}), QString());
    QCOMPARE(f.run(counter, {3}), QString());

    // a typed number of the next day's shape: that day's counter starts after it
    QCOMPARE(
        f.run("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, STATUS) values ('K7', 'SI', "
              "'SI3105070007', timestamp '2031-05-07 10:00:00', 'V0001', 'O')"),
        QString());
    // A counter row created at 6 for the next day is refused, since the typed number stored for
    // that day runs at 7.
    QVERIFY(
        f.run("insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) values ('C7', 'A', "
              "'SI', 2031, 5, 7, 6)")
            .contains("不能小于 7"));
    // The counter the procedure creates for that day starts after the typed number: 0007 stored
    // gives 0008.
    QCOMPARE(f.value("select ODOCNO from SP_GETNEWDOCNO('STOCKIN', timestamp '2031-05-07 09:00:00', 'SI')")
                 .toString(),
             QStringLiteral("SI3105070008"));
}

// Builds main around a QCoreApplication with no GUI; the moc include follows because the Q_OBJECT
// class is defined in this .cpp.
QTEST_GUILESS_MAIN(tst_document_guards)
#include "tst_document_guards.moc"
