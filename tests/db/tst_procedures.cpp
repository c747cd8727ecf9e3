/*
 * Runs the database procedures with the statements their callers send and reads the columns by
 * name, as those callers do. ask executes one statement, fetches at most one row into an Answer,
 * and counts a failure at either step as an error, so a test can assert either a row or a message.
 * column collects one named column over all rows. Each test opens a TestDatabase, adds its own
 * rows with TESTDB_EXEC, prepared inserts or addRightsFixture on top of the demo data, then
 * compares what the procedure returns or the message it raises.
 */
#include <QtTest>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "support/testdb.h"

// The database procedures answered the way their callers read them: the statements below are the
// callers' own texts, and the columns are read by name.
namespace {

// The result of ask: ok with hasRow false means the statement ran and gave no row; ok false means
// error holds the message.
struct Answer
{
    bool ok = false; // the statement ran and the first row (if any) was fetched
    QString error;   // the database's message otherwise
    // True only when next() produced a row; row then holds that first row's columns.
    bool hasRow = false;
    QSqlRecord row;
};

// Selectable procedures raise their exceptions while the row is fetched, so both steps count.
Answer ask(QSqlDatabase db, const QString &sql)
{
    // Only the first row is read; later rows, and any error raised while fetching them, are never
    // seen.
    Answer a;
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        a.error = q.lastError().text();
        return a;
    }
    if (q.next()) {
        a.hasRow = true;
        a.row = q.record();
    } else if (q.lastError().isValid()) {
        a.error = q.lastError().text();
        return a;
    }
    a.ok = true;
    return a;
}

// Returns every row's value of the named column as text, or a one-item list of "ERROR: " and the
// message when the statement fails. An error during fetch just ends the list early.
QStringList column(QSqlDatabase db, const QString &sql, const QString &name)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("ERROR: ") + q.lastError().text()};
    while (q.next())
        out << q.value(name).toString();
    return out;
}

// RV_PGM row for TSTPGM with captions at function positions 1, 2, 3, 6, 8 and 12 and both
// descriptions. userRights, userRightsFunctionList and menuItems read these back, for example as
// the 12-item function list with gaps at the uncaptioned positions.
const char *const kPgmRow =
    "insert into RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, FUNCTION1, FUNCTION2, FUNCTION3, "
    "FUNCTION6, FUNCTION8, FUNCTION12) values ('TSTPGM', 'Test program', '测试模块', 'Help', 'New', "
    "'Edit', 'View', 'Print', 'Amount')";

} // namespace

class tst_procedures : public QObject
{
    Q_OBJECT
private slots:
    void genkeynoGivesDistinctKeys_data();
    void genkeynoGivesDistinctKeys();
    void genkeynoTakesNamesInAnyCase();
    void serverTimestampIsNow();
    void checkDateIsLocked_data();
    void checkDateIsLocked();
    void unitFactor_data();
    void unitFactor();
    void basicCodes();
    void valueInUse_data();
    void valueInUse();
    void userRights_data();
    void userRights();
    void userRightsFunctionList();
    void displayPrograms();
    void exchangeRate_data();
    void exchangeRate();
    void copyRemark();
    void menuItems();
    void numberingReadsOnlyOwnTables_data();
    void numberingReadsOnlyOwnTables();
    void fiscalYearRemovalReadsOnlyOwnTables_data();
    void fiscalYearRemovalReadsOnlyOwnTables();
};

// width is the shortest length a key may have; every key must also be all digits and at most 15
// characters long.
void tst_procedures::genkeynoGivesDistinctKeys_data()
{
    QTest::addColumn<QString>("generator");
    QTest::addColumn<int>("width");
    QTest::newRow("genno") << "genno" << 14;
    QTest::newRow("itemno") << "itemno" << 8;
    QTest::newRow("no8") << "no8" << 8;
    QTest::newRow("no1") << "no1" << 6;
}

void tst_procedures::genkeynoGivesDistinctKeys()
{
    QFETCH(QString, generator);
    QFETCH(int, width);
    TestDatabase t;
    QVERIFY(t.isValid());
    QSqlQuery q(t.connection());
    // Prepared once and executed 10000 times, so each exec asks the generator for a new key.
    QVERIFY(q.prepare(QStringLiteral("select TKEYNO from GENKEYNO('%1')").arg(generator)));
    QSet<QString> seen;
    qlonglong previous = -1;
    const int calls = 10000;
    for (int i = 0; i < calls; ++i) {
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        const QString key = q.value(QStringLiteral("TKEYNO")).toString();
        bool digits = false;
        const qlonglong n = key.toLongLong(&digits);
        QVERIFY2(digits, qPrintable(key));
        QVERIFY2(key.size() >= width && key.size() <= 15, qPrintable(key));
        QVERIFY2(n > previous, qPrintable(key)); // keys sort in the order they were drawn
        previous = n;
        seen.insert(key);
    }
    // 10000 distinct keys means no call repeated an earlier key.
    QCOMPARE(seen.size(), calls);
}

// next_key_no lower-cases and trims, but the procedure must not depend on it; an empty name is genno.
void tst_procedures::genkeynoTakesNamesInAnyCase()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    QList<qlonglong> keys;
    // All four spellings must reach the same generator, so the keys must rise by exactly one per
    // call, n, n+1, n+2, n+3; the empty name takes part as genno.
    for (const char *name : {"genno", "GENNO", " Genno ", ""}) {
        const Answer a = ask(db, QStringLiteral("select TKEYNO from GENKEYNO('%1')").arg(name));
        QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
        keys << a.row.value(QStringLiteral("TKEYNO")).toLongLong();
    }
    for (int i = 1; i < keys.size(); ++i)
        QCOMPARE(keys[i], keys[i - 1] + 1);

    // An unknown name fails with a message instead of returning a row.
    const Answer bad = ask(db, "select TKEYNO from GENKEYNO('nosuch')");
    QVERIFY(!bad.ok);
    QVERIFY2(bad.error.contains("Unknown key generator"), qPrintable(bad.error));
}

void tst_procedures::serverTimestampIsNow()
{
    TestDatabase t;
    // Two seconds on each side allow for the round trip and clock granularity; the server time is
    // compared with the client's local clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const Answer a = ask(t.connection(), "select OTIMESTAMP from GET_SERVERTIMESTAMP");
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    const QDateTime ts = a.row.value(QStringLiteral("OTIMESTAMP")).toDateTime();
    QVERIFY(ts.isValid());
    QVERIFY2(ts >= before && ts <= after, qPrintable(ts.toString(Qt::ISODateWithMs)));
}

// Periods are yyyyMM texts. Rows either change the current month's RV_PERIOD row first or rely on
// the demo data having the current month open. An empty expected value marks input the procedure
// refuses: a month past 12, non-digits or empty text.
void tst_procedures::checkDateIsLocked_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("expected"); // empty: refused with an error
    const QString thisMonth = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    QTest::newRow("demo month open") << QString() << thisMonth << "N";
    QTest::newRow("locked month")
        << QStringLiteral("update RV_PERIOD set ISLOCKED = 'Y' where TRANYEAR = '%1'").arg(thisMonth)
        << thisMonth << "Y";
    QTest::newRow("lower-case flag locks")
        << QStringLiteral("update RV_PERIOD set ISLOCKED = 'y' where TRANYEAR = '%1'").arg(thisMonth)
        << thisMonth << "Y";
    QTest::newRow("null flag is open")
        << QStringLiteral("update RV_PERIOD set ISLOCKED = null where TRANYEAR = '%1'").arg(thisMonth)
        << thisMonth << "N";
    // Locks this month but asks about the same month a year later, which must stay open.
    QTest::newRow("other month untouched")
        << QStringLiteral("update RV_PERIOD set ISLOCKED = 'Y' where TRANYEAR = '%1'").arg(thisMonth)
        << QDate::currentDate().addYears(1).toString(QStringLiteral("yyyyMM")) << "N";
    // A well-formed month with no RV_PERIOD row reads as not locked.
    QTest::newRow("month without a row is open") << QString() << "199001"
                                                 << "N";
    QTest::newRow("month 13") << QString() << "202613" << QString();
    QTest::newRow("not digits") << QString() << "2026-1" << QString();
    QTest::newRow("empty") << QString() << "" << QString();
}

void tst_procedures::checkDateIsLocked()
{
    QFETCH(QString, setup);
    QFETCH(QString, period);
    QFETCH(QString, expected);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    if (!setup.isEmpty())
        TESTDB_EXEC(db, setup);
    // The period is spliced into the text, as the caller does.
    const Answer a = ask(db, "select oislocked from SP_CHECKDATEISLOCKED('" + period + "')");
    if (expected.isEmpty()) {
        QVERIFY(!a.ok);
        // Every refused row expects the message to name the YYYYMM form.
        QVERIFY2(a.error.contains("YYYYMM"), qPrintable(a.error));
        return;
    }
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    QCOMPARE(a.row.value(0).toString(), expected); // the caller reads the first column
}

// factor is how many stock units one unit makes: one BOX is 12 PCS, so BOX to PCS gives 12 and PCS
// to BOX gives 1/12, and G to KG gives 0.001. The conversions come from the demo data. Rows that
// expect 0 either change UNITTRAN first or ask for a pair that has no conversion, and expect a
// refusal.
void tst_procedures::unitFactor_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("stockUnit");
    QTest::addColumn<double>("factor"); // 0: refused with an error
    QTest::newRow("equal units") << QString() << "KG"
                                 << "KG" << 1.0;
    // Case and a trailing space are ignored when the two units are compared.
    QTest::newRow("equal, any case") << QString() << "kg "
                                     << "KG" << 1.0;
    QTest::newRow("box to pieces") << QString() << "BOX"
                                   << "PCS" << 12.0;
    QTest::newRow("pieces to box") << QString() << "PCS"
                                   << "BOX" << 1.0 / 12.0;
    QTest::newRow("gram to kilogram") << QString() << "G"
                                      << "KG" << 0.001;
    QTest::newRow("no conversion") << QString() << "KG"
                                   << "PCS" << 0.0;
    QTest::newRow("cancelled conversion") << "update UNITTRAN set STATUS = 'X' where ZHUNITVNO = 'BOX'"
                                          << "BOX"
                                          << "PCS" << 0.0;
    QTest::newRow("zero quantity is unusable") << "update UNITTRAN set ZHQTY = 0 where ZHUNITVNO = 'BOX'"
                                               << "BOX"
                                               << "PCS" << 0.0;
    // Adds a row for the reverse pair whose ratio would not give 12; the row stated in the asked
    // direction still decides.
    QTest::newRow("asked direction wins")
        << "insert into UNITTRAN (KEYNO, ZHQTY, ZHUNITVNO, JBQTY, JBUNITVNO, STATUS) "
           "values ('T1', 1, 'PCS', 10, 'BOX', 'O')"
        << "BOX"
        << "PCS" << 12.0;
}

void tst_procedures::unitFactor()
{
    QFETCH(QString, setup);
    QFETCH(QString, unit);
    QFETCH(QString, stockUnit);
    QFETCH(double, factor);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    if (!setup.isEmpty())
        TESTDB_EXEC(db, setup);
    const Answer a =
        ask(db, "select otranvalue from sp_findunittranvalue('" + unit + "','" + stockUnit + "')");
    // 0 in the data stands for a refusal, never for a factor.
    if (factor == 0.0) {
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains("No conversion"), qPrintable(a.error));
        return;
    }
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    // QCOMPARE compares doubles fuzzily, so 1.0 / 12.0 matches the server's quotient despite
    // rounding.
    QCOMPARE(a.row.value(QStringLiteral("OTRANVALUE")).toDouble(), factor);
}

void tst_procedures::basicCodes()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // Adds a cancelled code (STATUS 'X') and a code with null names and status to the same type
    // key as KG.
    TESTDB_EXEC(db, "insert into QXTYPEL (KEYNO, VNO, CNAME, ENAME, STATUS) "
                    "values ('60000000000302', 'OLD', '旧单位', 'Old', 'X')");
    TESTDB_EXEC(db, "insert into QXTYPEL (KEYNO, VNO, CNAME, ENAME, STATUS) "
                    "values ('60000000000302', 'NEW', null, null, null)");

    // The item screen's and the document screens' own statements.
    QSqlQuery q(db);
    // The alias UNITNO comes from the screens' statement, so the code is read by that name.
    QVERIFY(q.exec(
        " select ovno as UNITNO,ocname,oename from sp_getqxtype('60000000000302','ALL') order by ovno"));
    QStringList codes;
    QMap<QString, QString> names;
    while (q.next()) {
        codes << q.value("UNITNO").toString();
        names[codes.last()] = q.value("ocname").toString() + "/" + q.value("oename").toString();
    }
    // A fetch error also ends the loop; without this check it would look like a short list.
    QVERIFY2(!q.lastError().isValid(), qPrintable(q.lastError().text()));
    QVERIFY(codes.contains("000")); // the reserved code is listed like any other
    QCOMPARE(names.value("KG"), QStringLiteral("千克/Kilogram"));
    QCOMPARE(names.value("NEW"), QStringLiteral("/")); // missing names come back empty, not null
    QVERIFY(!codes.contains("OLD"));                   // cancelled codes are left out
    QVERIFY(!codes.contains("WH01"));                  // only the asked type

    // All types: every row carries its type key and name, in key and code order.
    QVERIFY(q.exec("select okeyno,ovtype,ovno,ocname,oename from sp_getqxtype('ALL','ALL')"));
    QStringList order;
    QSet<QString> keys;
    while (q.next()) {
        // Every row must carry a non-empty type name as well as its key.
        keys.insert(q.value("okeyno").toString());
        QVERIFY(!q.value("ovtype").toString().isEmpty());
        order << q.value("okeyno").toString() + "|" + q.value("ovno").toString();
    }
    // Exactly these five type keys appear; a row of any other type key fails.
    QCOMPARE(keys, (QSet<QString>{"60000000000301", "60000000000302", "60000000000303", "60000000000306",
                                  "60000000000307"}));
    // The statement has no order by. Sorting the "key|code" strings and comparing them with the
    // returned order checks that rows come by key, then by code; the keys all have the same
    // length, so the string sort follows the key first.
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);

    // One code of one type.
    QCOMPARE(column(db, "select ovno from sp_getqxtype('60000000000306','WH01')", "OVNO"),
             QStringList{"WH01"});
}

// expected is oresult: 1 when the value occurs in table.column, 0 when it does not. The -1 rows
// pass names that are not a plain column of one of the database's own tables (a missing table or
// column, a column of another table, text carrying extra SQL, a system table), and all expect the
// same "No column" refusal.
void tst_procedures::valueInUse_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("expected"); // -1: refused with an error
    // The basic-code screen sends lower-case names.
    QTest::newRow("unit used by an item") << "qxitem"
                                          << "unitvno"
                                          << "KG" << 1;
    QTest::newRow("unit not used") << "qxitem"
                                   << "unitvno"
                                   << "BOX" << 0;
    QTest::newRow("warehouse used") << "qxitem"
                                    << "whvno"
                                    << "WH02" << 1;
    // A quote inside the value must still give a plain answer; no item uses that unit, so 0.
    QTest::newRow("value with a quote") << "qxitem"
                                        << "unitvno"
                                        << "K'G" << 0;
    QTest::newRow("no such column") << "qxitem"
                                    << "nosuch"
                                    << "KG" << -1;
    QTest::newRow("no such table") << "nosuch"
                                   << "unitvno"
                                   << "KG" << -1;
    QTest::newRow("column of another table") << "qxitem"
                                             << "vendorid"
                                             << "V1" << -1;
    QTest::newRow("SQL in the table name") << "qxitem where 1=1 or \"UNITVNO\""
                                           << "unitvno"
                                           << "KG" << -1;
    QTest::newRow("SQL in the column name") << "qxitem"
                                            << "unitvno\" is not null or \"unitvno"
                                            << "KG" << -1;
    QTest::newRow("system table") << "rdb$relations"
                                  << "rdb$relation_name"
                                  << "RV_USR" << -1;
}

void tst_procedures::valueInUse()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(int, expected);
    TestDatabase t;
    QSqlQuery q(t.connection());
    // Bound values here: the point is what the procedure does with the texts, not how they travel.
    QVERIFY(q.prepare("select oresult from sp_itemisuseing(?, ?, ?)"));
    q.addBindValue(table);
    q.addBindValue(column);
    q.addBindValue(value);
    // An exception raised while fetching makes next() false, so ran covers both steps, as in ask.
    const bool ran = q.exec() && q.next();
    if (expected < 0) {
        QVERIFY(!ran);
        QVERIFY2(q.lastError().text().contains("No column"), qPrintable(q.lastError().text()));
        return;
    }
    QVERIFY2(ran, qPrintable(q.lastError().text()));
    QCOMPARE(q.value("oresult").toInt(), expected);
}

// rights is ofunctionauth: twelve Y/N flags, one per function position, compared as one text.
void tst_procedures::userRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("rights");
    // the program offers help, new, edit, view and print (positions 1, 2, 3, 6, 8): nobody gets another
    // command; position 12 (prices and amounts) is no command
    QTest::newRow("supervisor") << "SUPERVISOR"
                                << "TSTPGM"
                                << "YYYNNYNYNNNY";
    QTest::newRow("level 99") << "BOSS"
                              << "TSTPGM"
                              << "YYYNNYNYNNNY";
    QTest::newRow("a row granting all twelve") << "CLERK4"
                                               << "TSTPGM"
                                               << "YYYNNYNYNNNY";
    // NOCAPS has no captions at all, so nothing is masked and all twelve flags are Y.
    QTest::newRow("a program without captions limits nothing") << "SUPERVISOR"
                                                               << "NOCAPS"
                                                               << "YYYYYYYYYYYY";
    // NOAMT has captions only at 1 and 6, which gives YNNNNYNNNNNY: Y at those two, and position
    // 12 kept.
    QTest::newRow("amounts kept without their caption") << "SUPERVISOR"
                                                        << "NOAMT"
                                                        << "YNNNNYNNNNNY";
    // CLERK's own RV_SECU row gives YYNNNYNYNNNY; its Y flags all sit at captioned positions or at
    // 12.
    QTest::newRow("own row") << "CLERK"
                             << "TSTPGM"
                             << "YYNNNYNYNNNY";
    QTest::newRow("lower-case user id") << "clerk"
                                        << "TSTPGM"
                                        << "YYNNNYNYNNNY";
    // CLERK2 has no row of its own, so its EQUALUSERID, CLERK, supplies the flags.
    QTest::newRow("equivalent user's row") << "CLERK2"
                                           << "TSTPGM"
                                           << "YYNNNYNYNNNY";
    // CLERK3's own row has only FUNCTION1 set; the other flags come out N, and CLERK's row is not
    // consulted.
    QTest::newRow("own row beats equivalent") << "CLERK3"
                                              << "TSTPGM"
                                              << "YNNNNNNNNNNN";
    QTest::newRow("no row, no equivalent") << "NOBODY"
                                           << "TSTPGM"
                                           << "NNNNNNNNNNNN";
    // GONE has a row granting FUNCTION1, but its cancelled status (X) gives all N.
    QTest::newRow("cancelled user") << "GONE"
                                    << "TSTPGM"
                                    << "NNNNNNNNNNNN";
    QTest::newRow("unknown user") << "GHOST"
                                  << "TSTPGM"
                                  << "NNNNNNNNNNNN";
    // A program missing from RV_PGM gives all N even to SUPERVISOR.
    QTest::newRow("program not in catalogue") << "SUPERVISOR"
                                              << "NOPGM"
                                              << "NNNNNNNNNNNN";
}

namespace {
// Adds the users, programs and RV_SECU rows shared by the rights tests. CLERK's row for NOTHING
// holds a single 'N', which displayPrograms expects to be left out. A failing QVERIFY2 returns
// only from this helper.
void addRightsFixture(QSqlDatabase db)
{
    QSqlQuery q(db);
    const QStringList sql = {
        kPgmRow,
        "insert into RV_USR (USERID, LEVELNO, STATUS) values ('BOSS', 99, 'O')",
        "insert into RV_USR (USERID, LEVELNO, STATUS) values ('CLERK', 10, 'O')",
        "insert into RV_USR (USERID, LEVELNO, STATUS, EQUALUSERID) values ('CLERK2', 10, 'O', 'CLERK')",
        "insert into RV_USR (USERID, LEVELNO, STATUS, EQUALUSERID) values ('CLERK3', 10, 'O', 'CLERK')",
        "insert into RV_USR (USERID, LEVELNO, STATUS) values ('NOBODY', 10, 'O')",
        "insert into RV_USR (USERID, LEVELNO, STATUS) values ('CLERK4', 10, 'O')",
        "insert into RV_PGM (PROGRAMID, DESCRIPTION) values ('NOCAPS', 'No function captions')",
        "insert into RV_PGM (PROGRAMID, DESCRIPTION, FUNCTION1, FUNCTION6) values ('NOAMT', 'Viewer', "
        "'Help', "
        "'View')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, "
        "FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12) values "
        "('CLERK4', 'TSTPGM', 'Y','Y','Y','Y','Y','Y','Y','Y','Y','Y','Y','Y')",
        "insert into RV_USR (USERID, LEVELNO, STATUS) values ('GONE', 10, 'X')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, FUNCTION5, "
        "FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, FUNCTION12) values "
        "('CLERK', 'TSTPGM', 'Y','Y','N','N','N','Y','N','Y','N','N','N','Y')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('CLERK3', 'TSTPGM', 'Y')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('GONE', 'TSTPGM', 'Y')",
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('CLERK', 'NOTHING', 'N')",
    };
    for (const QString &s : sql)
        QVERIFY2(q.exec(s), qPrintable(s + ": " + q.lastError().text()));
}
} // namespace

void tst_procedures::userRights()
{
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(QString, rights);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addRightsFixture(db);
    // The user, 'N' and the program id twice, in the order the callers send them; only
    // ofunctionauth is checked here.
    const Answer a = ask(db, "select ofunctionauth,ofunctionlist from sp_zgetusersecuredfunction('" + user
                                 + "','N','" + program + "','" + program + "')");
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    QCOMPARE(a.row.value("ofunctionauth").toString(), rights);
}

// The list screens split the function list at commas and take item n as the hint of function n.
void tst_procedures::userRightsFunctionList()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addRightsFixture(db);
    const Answer a = ask(db, "select ofunctionauth,ofunctionlist from "
                             "sp_zgetusersecuredfunction('CLERK','N','TSTPGM','TSTPGM')");
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    // QString::split keeps empty parts by default, so positions without a caption stay in place
    // and 12 positions give 12 items.
    const QStringList items = a.row.value("ofunctionlist").toString().split(',');
    QCOMPARE(items.size(), 12);
    QCOMPARE(items, (QStringList{"Help", "New", "Edit", "", "", "View", "", "Print", "", "", "", "Amount"}));
}

void tst_procedures::displayPrograms()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    addRightsFixture(db);
    // Returns the list text, or "ERROR " and the message, so a failure shows up in the compared
    // value.
    auto programs = [&](const QString &user) {
        const Answer a = ask(db, "select OUSERSECUREDPGMID from sp_zgetuserdisplaypgmid('" + user + "')");
        return a.ok && a.hasRow ? a.row.value("OUSERSECUREDPGMID").toString() : "ERROR " + a.error;
    };
    // SUPERVISOR and BOSS (level 99) get "*" instead of a list of programs.
    QCOMPARE(programs("SUPERVISOR"), QStringLiteral("*"));
    QCOMPARE(programs("BOSS"), QStringLiteral("*"));
    // the all-"N" row of NOTHING is left out; the password change is every valid user's
    QCOMPARE(programs("CLERK"), QStringLiteral("TSTPGM,ZPASS"));
    QCOMPARE(programs("CLERK2"), QStringLiteral("TSTPGM,ZPASS"));
    QCOMPARE(programs("NOBODY"), QStringLiteral("ZPASS"));
    // The cancelled user GONE gets an empty text, not even ZPASS.
    QCOMPARE(programs("GONE"), QString());

    // A row whose only flag is FUNCTION12 still counts, and APGM comes before TSTPGM in the list.
    TESTDB_EXEC(db, "insert into RV_SECU (USERID, PROGRAMID, FUNCTION12) values ('CLERK', 'APGM', 'Y')");
    QCOMPARE(programs("CLERK"), QStringLiteral("APGM,TSTPGM,ZPASS"));
}

// Dates are mm/dd/yyyy. The demo has USD at 7.1 by 03/15/2026, the test adds 7.3 from 06/01/2026,
// and a date takes the latest rate on or before its day. RMB gives 1 even with no rate row; a date
// before the first USD rate, or an unknown currency, is refused.
void tst_procedures::exchangeRate_data()
{
    QTest::addColumn<QString>("currency");
    QTest::addColumn<QString>("date"); // as quoted_date writes it
    QTest::addColumn<double>("rate");  // 0: refused with an error
    QTest::newRow("demo rate") << "USD"
                               << "03/15/2026" << 7.1;
    QTest::newRow("day before a new rate") << "USD"
                                           << "05/31/2026" << 7.1;
    // 06/01/2026 alone falls before 14:30 of that day, yet 7.3 must apply.
    QTest::newRow("day of a new rate") << "USD"
                                       << "06/01/2026" << 7.3;
    QTest::newRow("after a new rate") << "USD"
                                      << "12/31/2026" << 7.3;
    QTest::newRow("lower-case currency") << "usd"
                                         << "12/31/2026" << 7.3;
    QTest::newRow("base currency") << "RMB"
                                   << "12/31/2026" << 1.0;
    QTest::newRow("base currency without a rate row") << "RMB"
                                                      << "01/01/1990" << 1.0;
    QTest::newRow("before the first rate") << "USD"
                                           << "01/01/1990" << 0.0;
    QTest::newRow("unknown currency") << "EUR"
                                      << "12/31/2026" << 0.0;
}

void tst_procedures::exchangeRate()
{
    QFETCH(QString, currency);
    QFETCH(QString, date);
    QFETCH(double, rate);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // The rate dialog means to store the date part only; a rate stored with a time of day must still
    // count for its whole day.
    TESTDB_EXEC(db,
                "insert into RV_RATE (CURRENCYID, REFDATE, RATE) values ('USD', '06/01/2026 14:30:00', 7.3)");
    // Currency and date are spliced into the text as quoted literals.
    const Answer a = ask(db, "select orate from SP_ZGETCURRATE('" + currency + "','" + date + "')");
    if (rate == 0.0) {
        QVERIFY(!a.ok);
        QVERIFY2(a.error.contains("No exchange rate"), qPrintable(a.error));
        return;
    }
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    QCOMPARE(a.row.value("orate").toDouble(), rate);
}

void tst_procedures::copyRemark()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // The source remark R1 has staff OLD; the copy must carry the caller, CLERK, in both staff
    // fields and a valid first-update time.
    TESTDB_EXEC(db, "insert into RV_REMARK2 (REMARKID, DESCRIPTION, CONTENTWIDTH, REMARKCONTENT, LINELIMIT, "
                    "REMARKFONTNAME, REMARKFONTSIZE, FIRSTSTAFF, LASTSTAFF) values ('R1', '备注', 600, "
                    "'第一行\n第二行', 5, 'SimSun', 9, 'OLD', 'OLD')");
    const Answer a = ask(db, "select onewremarkid from SP_ZCOPYREMARK('CLERK','R1')");
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    const QString id = a.row.value("onewremarkid").toString();
    QVERIFY(!id.isEmpty());
    // The copy gets a fresh id, never the source's.
    QVERIFY(id != QLatin1String("R1"));

    QSqlQuery q(db);
    QVERIFY(q.exec("select * from RV_REMARK2 where REMARKID = '" + id + "'"));
    QVERIFY(q.next());
    QCOMPARE(q.value("DESCRIPTION").toString(), QStringLiteral("备注"));
    QCOMPARE(q.value("REMARKCONTENT").toString(), QStringLiteral("第一行\n第二行"));
    QCOMPARE(q.value("CONTENTWIDTH").toInt(), 600);
    QCOMPARE(q.value("LINELIMIT").toInt(), 5);
    QCOMPARE(q.value("REMARKFONTNAME").toString(), QStringLiteral("SimSun"));
    QCOMPARE(q.value("FIRSTSTAFF").toString(), QStringLiteral("CLERK"));
    QCOMPARE(q.value("LASTSTAFF").toString(), QStringLiteral("CLERK"));
    QVERIFY(q.value("FIRSTUPDATE").toDateTime().isValid());

    // A second copy is a row of its own; a remark that does not exist gives the empty id.
    const Answer again = ask(db, "select onewremarkid from SP_ZCOPYREMARK('CLERK','R1')");
    QVERIFY(again.ok && again.hasRow);
    QVERIFY(again.row.value("onewremarkid").toString() != id);
    // A missing source still yields one row, with an empty id.
    const Answer none = ask(db, "select onewremarkid from SP_ZCOPYREMARK('CLERK','NOSUCH')");
    QVERIFY2(none.ok && none.hasRow, qPrintable(none.error));
    QCOMPARE(none.row.value("onewremarkid").toString(), QString());
    // R1 plus two copies makes 3 rows, which also shows that the NOSUCH call inserted nothing.
    QCOMPARE(column(db, "select count(*) n from RV_REMARK2", "N"), QStringList{"3"});
}

void tst_procedures::menuItems()
{
    TestDatabase t;
    QSqlDatabase db = t.connection();
    TESTDB_EXEC(db, kPgmRow);
    // Only this test's menu, not the demo one.
    TESTDB_EXEC(db, "delete from RV_MENUOPTION");
    // The values fill RV_MENUOPTION's columns in declared order. From the results, the second and
    // third values are the English and Chinese titles, the fourth the program, the fifth the
    // parent, and the last a Y/N flag that hides row 13.
    const QStringList rows = {
        "insert into RV_MENUOPTION values (10, 'Files', '文件', null, null, 'Y')",
        "insert into RV_MENUOPTION values (11, 'Test', '测试', 'TSTPGM', 10, 'Y')",
        "insert into RV_MENUOPTION values (12, '', '', '-', 10, 'Y')",
        "insert into RV_MENUOPTION values (13, 'Hidden', '隐藏', 'TSTPGM', 10, 'N')",
        "insert into RV_MENUOPTION values (14, 'Orphan', '', 'NOPGM', 10, 'Y')",
        "insert into RV_MENUOPTION values (5, 'First', '第一', null, null, 'Y')",
    };
    for (const QString &s : rows)
        TESTDB_EXEC(db, s);

    // Joins each row's five fields with '|', so the whole menu compares as one list.
    auto menu = [&](const QString &language) {
        QStringList out;
        QSqlQuery q(db);
        if (!q.exec(" select menuid,menutitle,programid,parentmenuid,description from SP_GETMENUITEM('"
                    + language + "' ) order by menuid"))
            return QStringList{q.lastError().text()};
        while (q.next())
            out << QStringList{q.value("menuid").toString(), q.value("menutitle").toString(),
                               q.value("programid").toString(),
                               // the menu tells a top-level row by a null parent
                               q.isNull("parentmenuid") ? QString() : q.value("parentmenuid").toString(),
                               q.value("description").toString()}
                       .join('|');
        return out;
    };
    // In the "C" menu, row 13 (flag N) is absent and row 5 comes first under the order by. The
    // separator row 12 keeps its empty title. Row 14 has no Chinese title and no catalogue
    // program, so it shows its English title, which also serves as its description. Row 11's
    // description is TSTPGM's DESCRIPTION_C.
    QCOMPARE(menu("C"), (QStringList{"5|第一|||", "10|文件|||", "11|测试|TSTPGM|10|测试模块", "12||-|10|",
                                     "14|Orphan|NOPGM|10|Orphan"}));
    // In the "E" menu, row 11's description is TSTPGM's DESCRIPTION instead.
    QCOMPARE(menu("E"), (QStringList{"5|First|||", "10|Files|||", "11|Test|TSTPGM|10|Test program",
                                     "12||-|10|", "14|Orphan|NOPGM|10|Orphan"}));
}

// A document type names the table and column its numbers are stored in (RV_DOC), and a new counter
// starts after the highest number of its shape stored there. Only the database's own tables are read:
// a type that names a monitoring or system table counts nothing there.
void tst_procedures::numberingReadsOnlyOwnTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("highest"); // what a new counter starts after
    // RV_PERIOD's TRANYEAR values are six-digit yyyyMM texts, so with method 999999 the new
    // counter starts after the highest of them.
    QTest::newRow("own table") << "RV_PERIOD"
                               << "TRANYEAR"
                               << "999999"
                               << "select max(cast(TRANYEAR as integer)) from RV_PERIOD";
    // its page size (16384) has the number's shape
    QTest::newRow("monitoring table") << "MON$DATABASE"
                                      << "MON$PAGE_SIZE"
                                      << "99999"
                                      << "select 0 from RDB$DATABASE";
}

void tst_procedures::numberingReadsOnlyOwnTables()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, method);
    QFETCH(QString, highest);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    QSqlQuery q(db);
    // TSTNUM puts no prefix into its numbers (both flags N), steps by 1, and names the table and
    // column to scan.
    QVERIFY(
        q.prepare("insert into RV_DOC (DOCID, TYPEID, PREFIXID, SEQMETHOD, USECOPREFIX, USEPREFIX, "
                  "DOCINCREMENT, TABLENAME, NUMNAME) values ('TSTNUM', 'Z', 'ZZ', ?, 'N', 'N', 1, ?, ?)"));
    q.addBindValue(method);
    q.addBindValue(table);
    q.addBindValue(column);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    const Answer stored = ask(db, highest);
    QVERIFY2(stored.ok && stored.hasRow, qPrintable(stored.error));
    // The method has no date part, so the day passed has no effect on the counter.
    const Answer drawn = ask(db, "select ODOCNO from SP_GETNEWDOCNO('TSTNUM', current_date, 'ZZ')");
    QVERIFY2(drawn.ok && drawn.hasRow, qPrintable(drawn.error));
    // rightJustified pads to the method's length. For example, a highest of 0 with 99999 gives
    // "1", padded to "00001".
    QCOMPARE(drawn.row.value("ODOCNO").toString(),
             QString::number(stored.row.value(0).toLongLong() + 1).rightJustified(method.size(), '0'));
}

// A fiscal year is not removed while a document of any type is dated in it, each type's table and date
// column named by RV_DOC; only the database's own tables are read.
void tst_procedures::fiscalYearRemovalReadsOnlyOwnTables_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // true means ORESULT is empty and the year's periods are gone; false means ORESULT names the
    // blocking type.
    QTest::addColumn<bool>("removed");
    // the period rows below are stamped now, within the year
    QTest::newRow("own table") << "RV_PERIOD"
                               << "FIRSTUPDATE" << false;
    // every attachment, this one too, started within the year
    QTest::newRow("monitoring table") << "MON$ATTACHMENTS"
                                      << "MON$TIMESTAMP" << true;
}

void tst_procedures::fiscalYearRemovalReadsOnlyOwnTables()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, removed);
    TestDatabase t;
    QSqlDatabase db = t.connection();
    // Fiscal year 2090 is made of the business months around today; the one document type with a date
    // is the test's. Which months may go is the month guard's own concern (admin guards), not this one's.
    QSqlQuery q(db);
    // The trigger is made inactive before the delete below empties RV_PERIOD, so the year can be
    // rebuilt.
    QVERIFY2(q.exec("alter trigger RV_PERIOD_BD_KEEP inactive"), qPrintable(q.lastError().text()));
    QVERIFY2(q.exec("delete from RV_PERIOD"), qPrintable(q.lastError().text()));
    // Three months (last month, this month and next) become periods 1, 2 and 3 of 2090, since
    // month + 2 runs from 1 to 3; each is stamped with the current time.
    for (int month = -1; month <= 1; ++month)
        QVERIFY2(
            q.exec(QStringLiteral("insert into RV_PERIOD (TRANYEAR, ACCOUNTYEAR, ACCOUNTPERIOD, ISLOCKED, "
                                  "FIRSTUPDATE) values (BUSINESS_MONTH(dateadd(%1 month to current_date)), "
                                  "2090, %2, 'N', current_timestamp)")
                       .arg(month)
                       .arg(month + 2)),
            qPrintable(q.lastError().text()));
    // Clearing DATENAME on every existing type leaves TSTDATE as the only type the removal checks.
    QVERIFY2(q.exec("update RV_DOC set DATENAME = null"), qPrintable(q.lastError().text()));
    QVERIFY(q.prepare("insert into RV_DOC (DOCID, TYPEID, PREFIXID, SEQMETHOD, TABLENAME, DATENAME) "
                      "values ('TSTDATE', 'Z', 'ZZ', '99999', ?, ?)"));
    q.addBindValue(table);
    q.addBindValue(column);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    const Answer a = ask(db, "select ORESULT from SP_REMOVE_FISCALYEAR(2090)");
    QVERIFY2(a.ok && a.hasRow, qPrintable(a.error));
    const QString result = a.row.value("ORESULT").toString();
    // An empty ORESULT signals that the year was removed.
    QCOMPARE(result.isEmpty(), removed);
    if (!removed)
        QVERIFY2(result.contains("TSTDATE"), qPrintable(result));
    const Answer left = ask(db, "select count(*) from RV_PERIOD where ACCOUNTYEAR = 2090");
    QVERIFY2(left.ok && left.hasRow, qPrintable(left.error));
    // A refused removal keeps all three periods of 2090; a successful one deletes them.
    QCOMPARE(left.row.value(0).toInt(), removed ? 0 : 3);
}

QTEST_GUILESS_MAIN(tst_procedures)
#include "tst_procedures.moc"
