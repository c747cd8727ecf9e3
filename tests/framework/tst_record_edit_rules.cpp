// The record-edit rules without a window: whose record it is, who may change it under the user-level
// hierarchy (asked of a real database), and the line numbers of a record's lines compared as numbers.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/record_edit_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// A one-row master with the two audit staff columns (or only the first).
std::unique_ptr<TdbOClientDataset> zm_record(const QString &first, const QString &last, bool withLast = true)
{
    // FIRSTSTAFF is always created. Passing withLast=false makes record_owner cope with a dataset
    // that has no LASTSTAFF field at all.
    auto ds = std::make_unique<TdbOClientDataset>();
    ds->AddFieldDef(QStringLiteral("FIRSTSTAFF"), TFieldType::ftString, 10);
    if (withLast)
        ds->AddFieldDef(QStringLiteral("LASTSTAFF"), TFieldType::ftString, 10);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName(QStringLiteral("FIRSTSTAFF"))->setAsString(first);
    if (withLast)
        ds->FieldByName(QStringLiteral("LASTSTAFF"))->setAsString(last);
    ds->Post();
    return ds;
}

} // namespace

class tst_record_edit_rules : public QObject
{
    Q_OBJECT
private slots:
    void owner_data();
    void owner();
    void userLevel_ownersLevelAgainstTheSessions();
    void lineNumbers_data();
    void lineNumbers();
    void interimNumbers_aboveTheLargest();
    void documentSettingsAndCopiedLines();
};

void tst_record_edit_rules::owner_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<bool>("withLast");
    QTest::addColumn<QString>("owner");
    // Together the rows say the owner is LASTSTAFF trimmed. It falls back to FIRSTSTAFF trimmed
    // when LASTSTAFF is blank or missing, and is empty when both are blank.
    QTest::newRow("the last to change it") << "ANN"
                                           << " BOB " << true << "BOB";
    QTest::newRow("never changed: its maker") << "ANN"
                                              << "  " << true << "ANN";
    QTest::newRow("no last column") << " ANN"
                                    << "" << false << "ANN";
    QTest::newRow("nobody") << ""
                            << "" << true << "";
}

void tst_record_edit_rules::owner()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(bool, withLast);
    QFETCH(QString, owner);
    QCOMPARE(record_owner(*zm_record(first, last, withLast)), owner);
}

void tst_record_edit_rules::userLevel_ownersLevelAgainstTheSessions()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // TLHIGH at level 5 owns most cases. The doubled quote stores the user ID TL'Q, which checks
    // that an owner with a quote in it is still found.
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('TLHIGH', 'h', 5, 'O')"));
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('TL''Q', 'q', 9, 'O')"));
    // The global hierarchy flag and level are saved here and restored after the loop, so later
    // tests see the session unchanged.
    const bool hierarchyBefore = rvglobal1().UserLevelHierarchy();
    const int levelBefore = rvglobal1().UserLevel();
    // With the hierarchy on, a session level below the owner's is refused (4 < 5), and an equal or
    // higher one is allowed. An owner with no user row, or no owner at all, is allowed. TL'Q at
    // level 9 against session level 8 is refused only if its row is found.
    const struct
    {
        const char *name;
        bool hierarchy;
        int level;
        const char *owner;
        bool allowed;
    } cases[] = {
        {"no hierarchy", false, 1, "TLHIGH", true},
        {"a lower level", true, 4, "TLHIGH", false},
        {"the same level", true, 5, "TLHIGH", true},
        {"a higher level", true, 6, "TLHIGH", true},
        {"an owner unknown to the users", true, 1, "GONE", true},
        {"no owner", true, 1, "", true},
        {"an owner with a quote", true, 8, "TL'Q", false},
    };
    for (const auto &c : cases) {
        rvglobal1().setUserLevelHierarchy(c.hierarchy);
        rvglobal1().setUserLevel(c.level);
        // allowed starts as the opposite of the expected value, so a call that raised without
        // assigning cannot pass by chance.
        bool allowed = !c.allowed;
        const QString message = raised_message(
            [&] { allowed = user_level_allows(*zm_record(QString(), QLatin1String(c.owner))); });
        // Any raised message, such as a failed query, fails the case and shows its text.
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QVERIFY2(allowed == c.allowed, c.name);
    }
    rvglobal1().setUserLevelHierarchy(hierarchyBefore);
    rvglobal1().setUserLevel(levelBefore);
    QCOMPARE(user_level_message(), QStringLiteral("User Level not high enough to process this record!"));
}

void tst_record_edit_rules::lineNumbers_data()
{
    QTest::addColumn<QVariantList>("numbers");
    QTest::addColumn<int>("self");
    QTest::addColumn<double>("oldNumber");
    QTest::addColumn<double>("newNumber");
    QTest::addColumn<bool>("taken");
    // The line numbers arrive as mixed variants: ints, and the padded text " 5.0 ", which must
    // compare equal to 5.
    const QVariantList lines{1, QStringLiteral(" 5.0 "), 3};
    QTest::newRow("another line's number") << lines << 0 << 1.0 << 3.0 << true;
    QTest::newRow("a number held as text") << lines << 0 << 1.0 << 5.0 << true;
    // Keeping the same number is never a clash, even though that row itself holds it.
    QTest::newRow("its own number unchanged") << lines << 1 << 5.0 << 5.0 << false;
    // Row 2 holds 3, so renumbering it from 4 to 3 is not taken, because the row at index self is
    // skipped.
    QTest::newRow("its own row is not another") << lines << 2 << 4.0 << 3.0 << false;
    QTest::newRow("a free number") << lines << 0 << 1.0 << 4.0 << false;
    // "x" converts to no number, so it does not count as holding 0.
    QTest::newRow("a text that is no number takes none")
        << QVariantList{QStringLiteral("x"), 2} << 1 << 2.0 << 0.0 << false;
    // Numbers are compared as doubles, not truncated to whole numbers: 1.5 at row 0 clashes with a
    // new 1.5.
    QTest::newRow("a decimal number") << QVariantList{1.5, 2} << 1 << 2.0 << 1.5 << true;
}

void tst_record_edit_rules::lineNumbers()
{
    QFETCH(QVariantList, numbers);
    QFETCH(int, self);
    QFETCH(double, oldNumber);
    QFETCH(double, newNumber);
    QFETCH(bool, taken);
    QCOMPARE(line_number_taken(numbers, self, oldNumber, newNumber), taken);
}

void tst_record_edit_rules::interimNumbers_aboveTheLargest()
{
    // An empty list gives 0. Texts that are no number are skipped, while "7" counts, so the
    // largest of -4, 7 and 2.5 is 7.
    QCOMPARE(largest_line_number({}), 0.0);
    QCOMPARE(largest_line_number({QStringLiteral("x"), -4, QStringLiteral("7"), 2.5}), 7.0);
    // One interim number is given per entry, counting up from the largest. Three entries with a
    // largest of 3 give 4, 5 and 6, and the "x" entry still gets a number.
    QCOMPARE(interim_line_numbers({3, QStringLiteral("x"), 1}), (QList<double>{4, 5, 6}));
    QCOMPARE(interim_line_numbers({}), QList<double>{});
    // every interim number is free of every number held before
    const QVariantList held{10, 2, 11, 3};
    // The largest held number is 11, so by the rule above the four interim numbers are 12 to 15.
    for (double n : interim_line_numbers(held))
        QVERIFY(!held.contains(QVariant(int(n))));
}

void tst_record_edit_rules::documentSettingsAndCopiedLines()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // 'TL''DOC' stores TL'DOC, so document_number_generation must quote its key in the query.
    TESTDB_EXEC(db, QStringLiteral(
                        "insert into RV_DOC (DOCID, TYPEID, SYSTEMGENERATE) values ('TL''DOC', 'A', 'Y')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_DOC (DOCID, TYPEID) values ('TLBLANK', 'A')"));
    QCOMPARE(document_number_generation(QStringLiteral("TL'DOC")), QStringLiteral("Y"));
    // a type without a row is numbered by hand; one with the flag unset reads as empty
    QCOMPARE(document_number_generation(QStringLiteral("TLNONE")), QStringLiteral("N"));
    // A missing row gives "N", while a row whose SYSTEMGENERATE is null gives an empty string, so
    // the two cases stay apart.
    QCOMPARE(document_number_generation(QStringLiteral("TLBLANK")), QString());

    TESTDB_EXEC(db, QStringLiteral("create table TLCL (KEYNO varchar(10), SEQ integer)"));
    TESTDB_EXEC(db, QStringLiteral("grant select, delete on TLCL to WOLAN"));
    for (const char *line : {"('K''1', 1)", "('K''1', 2)", "('K2', 1)"})
        TESTDB_EXEC(db, QStringLiteral("insert into TLCL values ") + QLatin1String(line));
    TdbOClientDataset *copy =
        lines_to_copy(*fx.zdm->cds_query1, QStringLiteral("TLCL"), QStringLiteral("KEYNO='K''1'"));
    QCOMPARE(copy->RecordCount(), 2);
    copy->Close();
    const QString message = raised_message([&] {
        // Deleting the K2 lines must leave the two K'1 rows, which a separate query on the test
        // connection then counts.
        store_in_one_request(*fx.zdm->cds_query1,
                             {delete_lines_statement(QStringLiteral("TLCL"), QStringLiteral("KEYNO='K2'"))});
    });
    QVERIFY2(message.isEmpty(), qPrintable(message));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select count(*) from TLCL")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

QTEST_GUILESS_MAIN(tst_record_edit_rules)
#include "tst_record_edit_rules.moc"
