// The rights screen's rules without a window: the positions a program offers and the rights a save
// stores, the grant's target in both languages, and against a real database the grant stored over the
// row as it was read: a new row with both stamps, a changed row with its last stamp only, and a row
// another administrator stored meanwhile refused with nothing changed.

#include "support/raised_message.h"
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/data_module_setup.h"
#include "dataaccess/dm/dataset_defs.h"
#include "shell/zaddsecu_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

class tst_zaddsecu_rules : public QObject
{
    Q_OBJECT
private slots:
    void rightsToStore_data();
    void rightsToStore();
    void grantTarget_data();
    void grantTarget();
    void grant_storedOverTheRowAsRead();
    void usersProgramsAndCaptions_asTheScreenOffersThem();
};

void tst_zaddsecu_rules::rightsToStore_data()
{
    QTest::addColumn<QList<bool>>("ticked");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("loaded");
    QTest::addColumn<QString>("rights");
    const QList<bool> all(12, true);
    const QStringList offered(12, QStringLiteral("F"));
    QTest::newRow("every box of every position offered")
        << all << offered << "" << QString(12, QLatin1Char('Y'));
    // a position whose caption is blank, or missing, shows no box: it keeps what was loaded for it
    QTest::newRow("blank and missing captions, nothing loaded")
        << all << QStringList{"Add", " ", "", "Print"} << ""
        << "YNNYNNNNNNNN";
    QTest::newRow("blank and missing captions keep the loaded rights")
        << all << QStringList{"Add", " ", "", "Print"} << "NYNNYNNNNNNY"
        << "YYNYYNNNNNNY";
    // prices and amounts of a program that names no caption for them: the stored "Y" survives a save
    QTest::newRow("position 12 without caption, loaded Y")
        << QList<bool>{true, true, false} << QStringList{"Help", "New", "Edit", "Delete"} << "YYYYNNNNNNNY"
        << "YYNNNNNNNNNY";
    // an offered position is what its box shows, whatever was loaded
    QTest::newRow("unticked offered positions lose the loaded Y")
        << QList<bool>{} << offered << QString(12, QLatin1Char('Y')) << QString(12, QLatin1Char('N'));
    QTest::newRow("fewer boxes than positions") << QList<bool>{false, true} << offered << ""
                                                << "NYNNNNNNNNNN";
    QTest::newRow("more boxes than positions")
        << QList<bool>(14, true) << QStringList(14, QStringLiteral("F")) << ""
        << QString(12, QLatin1Char('Y'));
}

void tst_zaddsecu_rules::rightsToStore()
{
    QFETCH(QList<bool>, ticked);
    QFETCH(QStringList, captions);
    QFETCH(QString, loaded);
    QFETCH(QString, rights);
    QCOMPARE(rights_to_store(ticked, captions, loaded), rights);
}

void tst_zaddsecu_rules::grantTarget_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("both") << "LI"
                          << "PO"
                          << "E"
                          << "";
    QTest::newRow("no user, English") << " "
                                      << "PO"
                                      << " e "
                                      << "Please choose a user!";
    QTest::newRow("no user, Chinese") << ""
                                      << "PO"
                                      << "C"
                                      << "请选择授权用户!";
    QTest::newRow("neither: the user first") << ""
                                             << ""
                                             << "E"
                                             << "Please choose a user!";
    QTest::newRow("no program, English") << "LI"
                                         << " "
                                         << "E"
                                         << "Please choose a program!";
    QTest::newRow("no program, any other language") << "LI"
                                                    << ""
                                                    << "X"
                                                    << "请选择授权模块!";
}

void tst_zaddsecu_rules::grantTarget()
{
    QFETCH(QString, user);
    QFETCH(QString, program);
    QFETCH(QString, language);
    QFETCH(QString, message);
    QCOMPARE(raised_message([&] { check_grant_target(user, program, language); }), message);
}

void tst_zaddsecu_rules::grant_storedOverTheRowAsRead()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    const auto scalar = [&db](const QString &sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toString().trimmed()
                                       : QStringLiteral("<%1>").arg(q.lastError().text());
    };
    const TableDatasetDef *def = find_table_dataset_def(QStringLiteral("cds_security"));
    QVERIFY(def);
    const auto readRow = [&](const QString &program) {
        std::unique_ptr<TdbOClientDataset> row(
            create_table_dataset(nullptr, *def, fx.zdm->client_connection));
        row->setFunctionCode(QStringLiteral("MetaSql"));
        row->setCachedUpdates(false);
        row->setFilter(QStringLiteral("UserID='TLCLERK' and ProgramID=")
                       + QStringLiteral("'%1'").arg(program));
        row->Open();
        return row;
    };
    const QString rights = QStringLiteral("UserID='TLCLERK' and ProgramID='PO'");
    const QDateTime first(QDate(2026, 3, 1), QTime(9, 0));
    const QDateTime later(QDate(2026, 3, 2), QTime(10, 0));

    // no row yet: a new one, both stamps
    auto row = readRow(QStringLiteral("PO"));
    QVERIFY(row->IsEmpty());
    QCOMPARE(raised_message([&] {
                 store_grant(*row, QStringLiteral("TLCLERK"), QStringLiteral("PO"), QStringLiteral("YNYN"),
                             first, QStringLiteral("BOSS"));
             }),
             QString());
    QCOMPARE(
        scalar(QStringLiteral("select function1||function2||function3||function4||function5||function12||"
                              "firststaff||laststaff from rv_secu where ")
               + rights),
        QStringLiteral("YNYNNNBOSSBOSS"));

    // read again and changed: the positions and the last stamps, the first ones kept
    row = readRow(QStringLiteral("PO"));
    QCOMPARE(raised_message([&] {
                 store_grant(*row, QStringLiteral("TLCLERK"), QStringLiteral("PO"),
                             QStringLiteral("NNNNNNNNNNNY"), later, QStringLiteral("CHIEF"));
             }),
             QString());
    QCOMPARE(
        scalar(QStringLiteral("select function1||function3||function12||firststaff||laststaff from rv_secu "
                              "where ")
               + rights),
        QStringLiteral("NNYBOSSCHIEF"));
    QCOMPARE(scalar(QStringLiteral("select count(*) from rv_secu where ") + rights), QStringLiteral("1"));

    // two administrators read the row; the second one's save, over what it read, is refused
    auto mine = readRow(QStringLiteral("PO"));
    auto theirs = readRow(QStringLiteral("PO"));
    store_grant(*theirs, QStringLiteral("TLCLERK"), QStringLiteral("PO"), QStringLiteral("YYYYYYYYYYYY"),
                later.addSecs(60), QStringLiteral("OTHER"));
    QCOMPARE(raised_message([&] {
                 store_grant(*mine, QStringLiteral("TLCLERK"), QStringLiteral("PO"),
                             QStringLiteral("NNNNNNNNNNNN"), later.addSecs(120), QStringLiteral("CHIEF"));
             }),
             row_changed_message());
    QCOMPARE(scalar(QStringLiteral("select function1||laststaff from rv_secu where ") + rights),
             QStringLiteral("YOTHER"));
    // the refused row holds what was read
    QCOMPARE(mine->FieldByName(QStringLiteral("LASTSTAFF"))->asString().trimmed(), QStringLiteral("CHIEF"));
    QCOMPARE(mine->FieldByName(QStringLiteral("FUNCTION12"))->asString(), QStringLiteral("Y"));

    // both found no row: the one that comes second may not make it again
    auto a = readRow(QStringLiteral("SO"));
    auto b = readRow(QStringLiteral("SO"));
    store_grant(*a, QStringLiteral("TLCLERK"), QStringLiteral("SO"), QStringLiteral("Y"), later,
                QStringLiteral("A"));
    QCOMPARE(raised_message([&] {
                 store_grant(*b, QStringLiteral("TLCLERK"), QStringLiteral("SO"), QStringLiteral("N"), later,
                             QStringLiteral("B"));
             }),
             row_changed_message());
    QCOMPARE(scalar(QStringLiteral("select function1||laststaff from rv_secu where UserID='TLCLERK' and "
                                   "ProgramID='SO'")),
             QStringLiteral("YA"));
}

void tst_zaddsecu_rules::usersProgramsAndCaptions_asTheScreenOffersThem()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    QVERIFY(fx.addUser(QStringLiteral("ZB2"), QStringLiteral("ZB2"), 1));
    QVERIFY(fx.addUser(QStringLiteral("ZB1"), QStringLiteral("ZB1"), 1));
    QVERIFY(fx.addUser(QStringLiteral("ZBX"), QStringLiteral("ZBX"), 1, QStringLiteral("X")));
    QVERIFY(fx.addUser(QStringLiteral("SUPERVISOR"), QStringLiteral("SUPERVISOR"), 99));
    // those in service, in id order; the supervisor and the users out of service are not granted rights
    const QStringList users = grantable_users();
    QVERIFY(users.contains(QStringLiteral("ZB1")));
    QVERIFY(users.indexOf(QStringLiteral("ZB1")) < users.indexOf(QStringLiteral("ZB2")));
    QVERIFY(!users.contains(QStringLiteral("ZBX")));
    QVERIFY(!users.contains(QStringLiteral("SUPERVISOR")));

    // every program of the catalogue, menu or not, with both descriptions as stored
    TESTDB_EXEC(
        db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C, FUNCTION1, "
                           "FUNCTION3, FUNCTION12) values ('ZTSTL', 'A letter', '信函', ' Add ', 'Print', "
                           "'Last')"));
    const QList<CatalogueProgram> programs = catalogue_programs();
    QStringList ids;
    for (const CatalogueProgram &p : programs)
        ids << p.programId;
    QStringList sorted = ids;
    sorted.sort();
    QCOMPARE(ids, sorted);
    const qsizetype at = ids.indexOf(QStringLiteral("ZTSTL"));
    QVERIFY(at >= 0);
    QCOMPARE(programs.at(at).description, QStringLiteral("A letter"));
    QCOMPARE(programs.at(at).chineseDescription, QStringLiteral("信函"));

    // twelve captions, trimmed, blank where the program offers nothing; twelve blanks for no program
    QStringList captions(12);
    captions[0] = QStringLiteral("Add");
    captions[2] = QStringLiteral("Print");
    captions[11] = QStringLiteral("Last");
    QCOMPARE(program_right_captions(QStringLiteral("ZTSTL")), captions);
    QCOMPARE(program_right_captions(QStringLiteral("NO'SUCH")), QStringList(12));
}

QTEST_GUILESS_MAIN(tst_zaddsecu_rules)
#include "tst_zaddsecu_rules.moc"
