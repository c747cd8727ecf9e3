/*
 * Checks, each on a fresh TestDatabase, the guards the database itself keeps on administration
 * tables, by sending raw SQL and reading back what it answers. The refusal helper gives the error
 * text of a statement, or empty when it ran. The scalar helper gives the first value of a query,
 * trimmed, or the error wrapped in angle brackets. A failed query therefore appears as an
 * unexpected value in a comparison rather than as a blank. Each test opens its own database, so no
 * rows pass from one test to the next.
 */
#include <QtTest>

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

#include "support/testdb.h"

// What the database keeps whatever statement an administration screen (or anyone) sends: numbers
// handed out are not handed out again, a month that was locked, closed or has documents keeps its row,
// a deleted user takes his rights with him, and a rate is above 0.
namespace {

// The database's message, empty when the statement ran.
QString refusal(QSqlDatabase db, const QString &sql)
{
    // Uses exec without prepare, so every value must already be written into the SQL text by the
    // caller.
    QSqlQuery q(db);
    if (q.exec(sql))
        return QString();
    return q.lastError().text();
}

QString scalar(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    // A failed statement and a query with no row both end here, and an empty result gives "<>"
    // when lastError holds no text.
    if (!q.exec(sql) || !q.next())
        return QStringLiteral("<%1>").arg(q.lastError().text());
    // Trimmed so that trailing blanks in a stored value do not upset the comparisons with
    // literals.
    return q.value(0).toString().trimmed();
}

} // namespace

class tst_admin_guards : public QObject
{
    Q_OBJECT
private slots:
    void counter_thatHandedOutNumbers_isKept();
    void documentNumber_secondDocumentOfATypeRefused_data();
    void documentNumber_secondDocumentOfATypeRefused();
    void monthRow_deleteRefusedWhileLockedClosedOrWithDocuments_data();
    void monthRow_deleteRefusedWhileLockedClosedOrWithDocuments();
    void deletedUser_leavesNoRights();
    void rate_ofZeroOrBelowRefused();
};

// Two draws at the same timestamp must give consecutive numbers, 0001 then 0002. The counter row
// is then found by prefix AP, month 5 and day 6, the month and day of that timestamp.
void tst_admin_guards::counter_thatHandedOutNumbers_isKept()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    const QString draw =
        QStringLiteral("select ODOCNO from SP_GETNEWDOCNO('AP', timestamp '2031-05-06 10:00:00', 'AP')");
    QCOMPARE(scalar(db, draw), QStringLiteral("AP3105060001"));
    QCOMPARE(scalar(db, draw), QStringLiteral("AP3105060002"));
    const QString counter =
        scalar(db, QStringLiteral("select KEYNO from RV_SEQ where PREFIXID = 'AP' and MONTHNO = 5 "
                                  "and DAYNO = 6"));
    // A leading '<' would mean scalar found no counter row or failed, and then the delete below
    // would test nothing.
    QVERIFY(!counter.startsWith(QLatin1Char('<')));

    const QString refused = refusal(db, QStringLiteral("delete from RV_SEQ where KEYNO = '%1'").arg(counter));
    // Either the error's code name or the message text passes, whichever of the two the database
    // raises.
    QVERIFY2(refused.contains(QStringLiteral("E_COUNTER_USED"))
                 || refused.contains(QStringLiteral("不能删除")),
             qPrintable(refused));
    // the numbers go on from the last one
    QCOMPARE(scalar(db, draw), QStringLiteral("AP3105060003"));

    // a counter that handed out nothing may go
    QVERIFY(db.transaction());
    // A row inserted with NUM 0 and deleted in the same transaction must go through. This shows
    // the guard refuses only counters that were used, not every delete.
    QCOMPARE(refusal(db, QStringLiteral(
                             "insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
                             "values ('UNUSED', 'A', 'ZZ', 2026, 12, 14, 0)")),
             QString());
    QCOMPARE(refusal(db, QStringLiteral("delete from RV_SEQ where KEYNO = 'UNUSED'")), QString());
    QVERIFY(db.commit());
}

void tst_admin_guards::documentNumber_secondDocumentOfATypeRefused_data()
{
    // Each row is an insert template filled by arg() with a document key and a document number.
    QTest::addColumn<QString>("insert"); // %1 the key, %2 the number
    QTest::newRow("payable")
        << "insert into APH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, AMOUNT, PAIDAMT, "
           "SOURCENO, STATUS) values ('%1', 'AP', '%2', current_date, 'V1', 10, 0, '', 'O')";
    QTest::newRow("receivable")
        << "insert into ARH (KEYNO, PREFIXID, VTXNO, BOOKDATE, CUSTID, AMOUNT, PAIDAMT, "
           "SOURCENO, STATUS) values ('%1', 'AR', '%2', current_date, 'C1', 10, 0, '', 'O')";
    QTest::newRow("other transaction")
        << "insert into OTHERTRANH (KEYNO, PREFIXID, TRANNO, BOOKDATE, AMOUNT, STATUS) "
           "values ('%1', 'ST', '%2', current_date, 10, 'O')";
    QTest::newRow("purchase order") << "insert into POH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, STATUS) "
                                       "values ('%1', 'PO', '%2', current_date, 'V1', 'O')";
}

void tst_admin_guards::documentNumber_secondDocumentOfATypeRefused()
{
    QFETCH(QString, insert);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // The same number N2612140001 under a second key must be refused as a unique violation. A
    // different number under a third key must then be accepted, so the refusal came from the
    // repeated number and not from the table.
    QCOMPARE(refusal(db, insert.arg(QStringLiteral("TK1"), QStringLiteral("N2612140001"))), QString());
    const QString refused = refusal(db, insert.arg(QStringLiteral("TK2"), QStringLiteral("N2612140001")));
    QVERIFY2(refused.contains(QStringLiteral("unique"), Qt::CaseInsensitive), qPrintable(refused));
    QCOMPARE(refusal(db, insert.arg(QStringLiteral("TK3"), QStringLiteral("N2612140002"))), QString());
}

void tst_admin_guards::monthRow_deleteRefusedWhileLockedClosedOrWithDocuments_data()
{
    // Each row names the state that should keep the month. The message is text the refusal must
    // contain, and an empty message means the delete must succeed.
    QTest::addColumn<QString>("state"); // what makes the month stay; "open" for one that may go
    QTest::addColumn<QString>("message");
    QTest::newRow("locked") << "locked"
                            << "已锁定";
    QTest::newRow("accounting month end done") << "closed A"
                                               << "已月结";
    QTest::newRow("trading month end done") << "closed T"
                                            << "已月结";
    QTest::newRow("a receipt dated in it") << "documents"
                                           << "STOCKIN";
    QTest::newRow("open and empty") << "open"
                                    << "";
}

void tst_admin_guards::monthRow_deleteRefusedWhileLockedClosedOrWithDocuments()
{
    QFETCH(QString, state);
    QFETCH(QString, message);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // The status columns are 32 characters long. A "closed" row fills only the named column with
    // C, while the other column and every other state stay all O.
    const QString open(32, QLatin1Char('O')), closed(32, QLatin1Char('C'));
    // "update or insert ... matching (TRANYEAR)" lets this work whether or not the database
    // already holds a row for 203003.
    QCOMPARE(
        refusal(db,
                QStringLiteral("update or insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, "
                               "ISLOCKED, ACCOUNTMONTHSTATUS, TRADINGMONTHSTATUS) values ('203003', 2030, 3, "
                               "'%1', '%2', '%3') matching (TRANYEAR)")
                    .arg(state == QLatin1String("locked") ? QStringLiteral("Y") : QStringLiteral("N"),
                         state == QLatin1String("closed A") ? closed : open,
                         state == QLatin1String("closed T") ? closed : open)),
        QString());
    // The receipt dated 2030-02-21 falls into month 203003 by the rule in the comment below, so
    // that month now holds a document.
    if (state == QLatin1String("documents")) {
        // the business month 203003 runs from the 21st of February to the 20th of March
        QCOMPARE(
            refusal(db, QStringLiteral("insert into STOCKINH (KEYNO, PREFIXID, VTXNO, BOOKDATE, VENDORID, "
                                       "STATUS) values ('SIK1', 'SI', 'SI3002210001', timestamp "
                                       "'2030-02-21 09:00:00', 'V1', 'O')")),
            QString());
    }
    // Read before the delete, so that after a refused delete the month must still give the same
    // answer.
    const QString lockedBefore =
        scalar(db, QStringLiteral("select OISLOCKED from SP_CHECKDATEISLOCKED('203003')"));

    const QString refused = refusal(db, QStringLiteral("delete from RV_PERIOD where TRANYEAR = '203003'"));
    // Only the "open" row has an empty message. Its delete must succeed and leave no row behind.
    if (message.isEmpty()) {
        QCOMPARE(refused, QString());
        QCOMPARE(scalar(db, QStringLiteral("select count(*) from RV_PERIOD where TRANYEAR = '203003'")),
                 QStringLiteral("0"));
        return;
    }
    QVERIFY2(refused.contains(message), qPrintable(refused));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from RV_PERIOD where TRANYEAR = '203003'")),
             QStringLiteral("1"));
    // the month answers as before: no delete reopens it
    QCOMPARE(scalar(db, QStringLiteral("select OISLOCKED from SP_CHECKDATEISLOCKED('203003')")),
             lockedBefore);
    // the whole fiscal year goes neither
    QVERIFY(!refusal(db, QStringLiteral("delete from RV_PERIOD where ACCOUNTYEAR = 2030")).isEmpty());
}

void tst_admin_guards::deletedUser_leavesNoRights()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    const QStringList setup = {
        QStringLiteral("insert into RV_USR (USERID, LEVELNO, STATUS) values ('CHEN8', 10, 'O')"),
        QStringLiteral("insert into RV_USR (USERID, LEVELNO, STATUS) values ('LI', 10, 'O')"),
        QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4) "
                       "values ('CHEN8', 'PO', 'Y', 'Y', 'Y', 'Y')"),
        QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('LI', 'PO', 'Y')"),
        QStringLiteral("insert into RV_MENUUSEROPTION (USERID, PROGRAMID) values ('CHEN8', 'PO')"),
    };
    for (const QString &sql : setup)
        QCOMPARE(refusal(db, sql), QString());
    const QString rights =
        QStringLiteral("select OFUNCTIONAUTH from SP_ZGETUSERSECUREDFUNCTION('CHEN8', 'N', 'PO', 'PO')");
    // CHEN8 holds Y in FUNCTION1 to FUNCTION4 for PO, which gives Y in the first four of the
    // twelve places and N in the rest.
    QCOMPARE(scalar(db, rights), QStringLiteral("YYYYNNNNNNNN"));

    // Deleting the user row alone must also remove his RV_SECU and RV_MENUUSEROPTION rows.
    QCOMPARE(refusal(db, QStringLiteral("delete from RV_USR where USERID = 'CHEN8'")), QString());
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from RV_SECU where USERID = 'CHEN8'")),
             QStringLiteral("0"));
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from RV_MENUUSEROPTION where USERID = 'CHEN8'")),
             QStringLiteral("0"));
    // LI's single rights row remains, so only the deleted user's rows go.
    QCOMPARE(scalar(db, QStringLiteral("select count(*) from RV_SECU where USERID = 'LI'")),
             QStringLiteral("1"));
    // created again under the same id, the user starts without rights
    QCOMPARE(
        refusal(db, QStringLiteral("insert into RV_USR (USERID, LEVELNO, STATUS) values ('CHEN8', 10, 'O')")),
        QString());
    // Without the earlier removal, the recreated CHEN8 would inherit YYYY here.
    QCOMPARE(scalar(db, rights), QStringLiteral("NNNNNNNNNNNN"));
}

void tst_admin_guards::rate_ofZeroOrBelowRefused()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // Each refused rate gets its own date: "0" goes to 2030-01-01 and "-7.1" to 2030-01-02. The
    // accepted rate below then uses the 3rd.
    for (const char *rate : {"0", "-7.1"}) {
        const QString refused =
            refusal(db, QStringLiteral("insert into RV_RATE (CURRENCYID, REFDATE, RATE) values "
                                       "('USD', date '2030-01-0%1', %2)")
                            .arg(rate[0] == '0' ? 1 : 2)
                            .arg(QLatin1String(rate)));
        // The refusal must name the check constraint, not any other error.
        QVERIFY2(refused.contains(QStringLiteral("CK_RV_RATE_ABOVE_ZERO")), qPrintable(refused));
    }
    // A positive rate is accepted, so the constraint does not refuse every insert into RV_RATE.
    QCOMPARE(refusal(db, QStringLiteral("insert into RV_RATE (CURRENCYID, REFDATE, RATE) values "
                                        "('USD', date '2030-01-03', 7.1)")),
             QString());
}

QTEST_GUILESS_MAIN(tst_admin_guards)
#include "tst_admin_guards.moc"
