// The document list's rules against a real database: a quick search by the type of the column searched
// (and its refusals), the lines of a header only, the removal of a document with its lines as one, and a
// status change that holds only while the row is as the list read it.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "framework/zlst_n_rules.h"

#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Tests the list rules as free functions with no form: the search condition, the list and lines
// statements, the delete of a document and the status change, on tables TNH and TNL made for this
// case.
class tst_zlst_n_rules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_fx.reset(); }
    void init();
    void search_data();
    void search();
    void lines_ofOneHeader();
    void remove_headerAndLinesTogether();
    void status_onlyOverTheRowAsRead();

private:
    QStringList found(const QString &sql);
    QString scalar(const QString &sql);

    std::unique_ptr<DataModuleFixture> m_fx;
};

// TNH adds a MADE timestamp for date-time searches, TNL holds only a link and a sequence, and the
// trigger refuses to delete any header with status L.
void tst_zlst_n_rules::initTestCase()
{
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    QSqlDatabase db = m_fx->db.connection();
    TESTDB_EXEC(db,
                QStringLiteral("create table TNH (KEYNO varchar(20) not null primary key, DOCNO varchar(20), "
                               "BOOKDATE date, MADE timestamp, STATUS varchar(1), AMOUNT double precision, "
                               "LASTUPDATE timestamp, LASTSTAFF varchar(10))"));
    TESTDB_EXEC(db, QStringLiteral("grant select, insert, update, delete on TNH to WOLAN"));
    TESTDB_EXEC(db, QStringLiteral("create table TNL (KEYNO varchar(20), SEQ integer)"));
    TESTDB_EXEC(db, QStringLiteral("grant select, insert, update, delete on TNL to WOLAN"));
    TESTDB_EXEC(db, QStringLiteral("create exception TNH_KEPT 'this header is kept'"));
    TESTDB_EXEC(db, QStringLiteral("grant usage on exception TNH_KEPT to WOLAN"));
    TESTDB_EXEC(db, QStringLiteral("create trigger TNH_BD for TNH before delete as begin "
                                   "if (old.STATUS = 'L') then exception TNH_KEPT; end"));
}

void tst_zlst_n_rules::init()
{
    QSqlDatabase db = m_fx->db.connection();
    // K3 is inserted with status L below, so any L row is set back to O first for the delete to
    // succeed.
    TESTDB_EXEC(db, QStringLiteral("update TNH set STATUS = 'O' where STATUS = 'L'"));
    TESTDB_EXEC(db, QStringLiteral("delete from TNL"));
    TESTDB_EXEC(db, QStringLiteral("delete from TNH"));
    const char *headers[] = {
        "('K1', 'PO0001', '2025-03-05', '2025-03-05 10:20:30', 'O', 100)",
        "('K2', 'O''B02', '2025-04-05', '2025-04-05 00:00:00', 'O', 250.5)",
        "('K3', 'PO0003', '2025-03-25', '2025-03-25 08:00:00', 'L', 100)",
    };
    for (const char *h : headers)
        TESTDB_EXEC(db,
                    QStringLiteral("insert into TNH (KEYNO, DOCNO, BOOKDATE, MADE, STATUS, AMOUNT) values ")
                        + QLatin1String(h));
    // Two lines for K1, one for K3, and one with an empty link that the lines test must never
    // return.
    for (const char *l : {"('K1', 1)", "('K1', 2)", "('K3', 1)", "('', 7)"})
        TESTDB_EXEC(db, QStringLiteral("insert into TNL (KEYNO, SEQ) values ") + QLatin1String(l));
}

// Opens the master dataset on the statement, collects the first column of each row trimmed, then
// closes the dataset so that the next call opens it afresh.
QStringList tst_zlst_n_rules::found(const QString &sql)
{
    TdbOClientDataset *rows = m_fx->m1->cds_MasterList;
    open_document_rows(rows, sql);
    QStringList values;
    for (int r = 0; r < rows->RecordCount(); ++r)
        values << rows->FieldValue(r, 0).toString().trimmed();
    rows->Close();
    return values;
}

QString tst_zlst_n_rules::scalar(const QString &sql)
{
    QSqlQuery q(m_fx->db.connection());
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString().trimmed();
}

void tst_zlst_n_rules::search_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("match");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("refusal");
    const int starts = int(TListMatch::StartsWith), equals = int(TListMatch::Equals),
              contains = int(TListMatch::Contains);
    const int number = int(TFieldType::ftFloat), date = int(TFieldType::ftDate),
              stamp = int(TFieldType::ftDateTime), text = int(TFieldType::ftString);
    QTest::newRow("a number") << "AMOUNT" << number << contains << "100" << QStringList{"K1", "K3"} << "";
    QTest::newRow("a number with decimals")
        << "AMOUNT" << number << contains << "250.5" << QStringList{"K2"} << "";
    // The refusal keeps the text in the case it was typed.
    QTest::newRow("no number") << "AMOUNT" << number << contains << "100 or 1=1" << QStringList{}
                               << "错误: 100 or 1=1 不是一个正确的数字 !";
    // inf is refused as no finite number.
    QTest::newRow("no finite number")
        << "AMOUNT" << number << contains << "inf" << QStringList{} << "错误: inf 不是一个正确的数字 !";
    // A date typed without leading zeros still matches K1's BOOKDATE of 5 March.
    QTest::newRow("a date") << "BOOKDATE" << date << contains << "2025/3/5" << QStringList{"K1"} << "";
    // A date alone on the timestamp column finds K2, made at midnight on 5 April; the next row
    // gives a time to the second to find K1.
    QTest::newRow("a date-time") << "MADE" << stamp << contains << "2025/4/5" << QStringList{"K2"} << "";
    QTest::newRow("a date-time to the second")
        << "MADE" << stamp << contains << "2025/3/5 10:20:30" << QStringList{"K1"} << "";
    QTest::newRow("text: starts") << "DOCNO" << text << starts << "PO" << QStringList{"K1", "K3"} << "";
    QTest::newRow("text: contains a quote") << "DOCNO" << text << contains << "'B" << QStringList{"K2"} << "";
    QTest::newRow("text: equals") << "DOCNO" << text << equals << "PO0003" << QStringList{"K3"} << "";
    // Equals never matches a prefix, so PO finds nothing.
    QTest::newRow("text: equals, never a part") << "DOCNO" << text << equals << "PO" << QStringList{} << "";
}

void tst_zlst_n_rules::search()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, match);
    QFETCH(QString, text);
    QFETCH(QStringList, keys);
    QFETCH(QString, refusal);
    QString condition;
    // The condition is built inside raised_message so that a refusal is captured; a valid
    // condition runs in a statement that selects KEYNO ordered by KEYNO, so the keys come back
    // sorted.
    const QString message = raised_message(
        [&] { condition = document_search_condition(column, TFieldType(type), TListMatch(match), text); });
    if (!refusal.isEmpty()) {
        QVERIFY2(message.startsWith(refusal), qPrintable(message));
        return;
    }
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(found(document_list_statement(QStringLiteral("KEYNO"), QStringLiteral("TNH"), condition,
                                           QStringLiteral("KEYNO"))),
             keys);
}

void tst_zlst_n_rules::lines_ofOneHeader()
{
    const auto lines = [this](const QString &key) {
        return found(document_lines_statement(QStringLiteral("SEQ"), QStringLiteral("TNL"),
                                              QStringLiteral("KEYNO"), key));
    };
    // K1 has two lines and K3 one, with SEQ 1.
    QCOMPARE(lines(QStringLiteral("K1")).size(), 2);
    QCOMPARE(lines(QStringLiteral("K3")), QStringList{"1"});
    // no header chosen: no lines, not those with an empty link
    QCOMPARE(lines(QString()), QStringList{});
    // The key must be taken as a value: spliced in as condition text, it would match every line.
    QCOMPARE(lines(QStringLiteral("K1' or '1'='1")), QStringList{});
}

void tst_zlst_n_rules::remove_headerAndLinesTogether()
{
    // K1 goes with both of its lines and nothing is raised; K3 is refused by the trigger, whose
    // text is raised, and both its header and its line stay, so the two deletes succeed or fail as
    // one.
    QString message = raised_message(
        [] { delete_listed_document(QStringLiteral("TNH"), QStringLiteral("TNL"), QStringLiteral("K1")); });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TNH where KEYNO='K1'")), QStringLiteral("0"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TNL where KEYNO='K1'")), QStringLiteral("0"));
    // a header the database keeps keeps its lines
    message = raised_message(
        [] { delete_listed_document(QStringLiteral("TNH"), QStringLiteral("TNL"), QStringLiteral("K3")); });
    QVERIFY(message.contains(QLatin1String("this header is kept")));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TNH where KEYNO='K3'")), QStringLiteral("1"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from TNL where KEYNO='K3'")), QStringLiteral("1"));
}

void tst_zlst_n_rules::status_onlyOverTheRowAsRead()
{
    TdbOClientDataset *list = m_fx->m1->cds_MasterList;
    // The list reads K2's status O, and the read STATUS field is then passed as the value the row
    // must still hold.
    open_document_rows(list, document_list_statement(QStringLiteral("KEYNO, STATUS"), QStringLiteral("TNH"),
                                                     QStringLiteral("KEYNO='K2'"), QString()));
    QCOMPARE(list->RecordCount(), 1);
    const TDataField *read = list->FindField(QStringLiteral("STATUS"));
    QVERIFY(read);

    // another workstation cancelled it meanwhile: refused, nothing changed
    QSqlDatabase db = m_fx->db.connection();
    TESTDB_EXEC(db, QStringLiteral("update TNH set STATUS = 'X' where KEYNO = 'K2'"));
    // After another change to X the request is refused, cds_work1 reports a changed row, and X
    // stays.
    QString message = raised_message([&] {
        set_listed_document_status(QStringLiteral("TNH"), QStringLiteral("K2"), QStringLiteral("Y"), *read);
    });
    QVERIFY(!message.isEmpty());
    QVERIFY(m_fx->m1->cds_work1->LastRequestFoundRowChanged());
    QCOMPARE(scalar(QStringLiteral("select STATUS from TNH where KEYNO='K2'")), QStringLiteral("X"));

    // as read: changed and stamped with the session's user
    TESTDB_EXEC(db, QStringLiteral("update TNH set STATUS = 'O' where KEYNO = 'K2'"));
    // Once the row is O again, as read, the change to X goes through and LASTSTAFF becomes the
    // session user.
    message = raised_message([&] {
        set_listed_document_status(QStringLiteral("TNH"), QStringLiteral("K2"), QStringLiteral("X"), *read);
    });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QVERIFY(!m_fx->m1->cds_work1->LastRequestFoundRowChanged());
    QCOMPARE(scalar(QStringLiteral("select STATUS from TNH where KEYNO='K2'")), QStringLiteral("X"));
    QCOMPARE(scalar(QStringLiteral("select LASTSTAFF from TNH where KEYNO='K2'")),
             QString::fromLatin1(DataModuleFixture::user));
    // Closed so that other tests open the shared master dataset afresh.
    list->Close();
}

// No widgets are needed, so a core application is enough.
QTEST_GUILESS_MAIN(tst_zlst_n_rules)
#include "tst_zlst_n_rules.moc"
