// The menu bar's rules without a window: which entries of the menu definition a user sees, and against a
// real database the definition in either language, how the catalogue opens a program, and the parameter
// dump grouped per program.

#include "dataaccess/data_module_fixture.h"

#include "shell/zmainmenu_rules.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

class tst_zmainmenu_rules : public QObject
{
    Q_OBJECT
private slots:
    void entriesForUser_data();
    void entriesForUser();
    void menuDefinition_inEitherLanguage();
    void programDefinition_andNewLists();
    void parameterDump_groupedPerProgram();
};

namespace {

MenuEntry entry(const char *menuId, const char *programId, const char *parentId = "1")
{
    return MenuEntry{QLatin1String(menuId), QStringLiteral("t") + QLatin1String(menuId),
                     QLatin1String(programId), QLatin1String(parentId), QString()};
}

// The menu ids of the entries, comma separated.
QString ids(const QList<MenuEntry> &entries)
{
    QStringList list;
    for (const MenuEntry &e : entries)
        list << e.menuId;
    return list.join(QLatin1Char(','));
}

} // namespace

// Each row gives a user, the comma-separated program ids granted to that user, and the menu ids
// expected to stay visible; the rows run against the eight entries built in entriesForUser.
void tst_zmainmenu_rules::entriesForUser_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("programs");
    QTest::addColumn<QString>("seen");
    // 1 a menu of the bar, 2 a submenu, 3 a separator, then programs PO, P, CHECK, ZPGMMAS, ZMENUSET
    QTest::newRow("a clerk sees menus, separators and his programs only") << "CLERK"
                                                                          << "PO"
                                                                          << "1,2,3,4";
    // Entry 5 has program id "p", so granting "P" shows it while entry 4 ("PO") stays hidden: a
    // grant must match the whole id, not a prefix.
    QTest::newRow("a granted id is a whole id: P does not grant PO") << "CLERK"
                                                                     << "P"
                                                                     << "1,2,3,5";
    // " po , p " is split on commas, trimmed and compared without case, so it grants both entry 4
    // ("PO") and entry 5 ("p").
    QTest::newRow("ids are compared without case, spaces around them ignored") << "CLERK"
                                                                               << " po , p "
                                                                               << "1,2,3,4,5";
    // "*" opens every ordinary program, yet entries 6 to 8 (CHECK, ZPGMMAS, ZMENUSET) stay hidden
    // from a user other than the supervisor.
    QTest::newRow("every program still keeps the supervisor's screens from others") << "CLERK"
                                                                                    << "*"
                                                                                    << "1,2,3,4,5";
    // Naming CHECK, ZPGMMAS and ZMENUSET outright still grants none of them, so only the entries
    // without a program remain.
    QTest::newRow("granted by name, the supervisor's screens stay his") << "CLERK"
                                                                        << "CHECK,ZPGMMAS,ZMENUSET"
                                                                        << "1,2,3";
    // The user is given in lower case and still sees all eight entries, so the supervisor is
    // recognised without regard to case.
    QTest::newRow("the supervisor, in any case, sees them") << "supervisor"
                                                            << "*"
                                                            << "1,2,3,4,5,6,7,8";
    // An empty grant list keeps only entries whose program id is empty (menus) or "-"
    // (separators), which here are ids 1 to 3.
    QTest::newRow("no programs: the menus alone") << "CLERK"
                                                  << ""
                                                  << "1,2,3";
}

// Filters one fixed menu definition with the row's user and grants, and compares the surviving ids
// in their original order.
void tst_zmainmenu_rules::entriesForUser()
{
    QFETCH(QString, user);
    QFETCH(QString, programs);
    QFETCH(QString, seen);
    // Entry 1 is a top-level menu with an empty parent; 2 is a submenu under 1; 3 is a separator
    // "-"; 4 to 8 are programs, and 5 uses a lower-case id to test case handling.
    const QList<MenuEntry> entries = {entry("1", "", ""),    entry("2", ""),        entry("3", "-"),
                                      entry("4", "PO"),      entry("5", "p"),       entry("6", "CHECK"),
                                      entry("7", "ZPGMMAS"), entry("8", "ZMENUSET")};
    QCOMPARE(ids(menu_entries_for_user(entries, user, programs)), seen);
}

// Reads the stored menu definition in language "C" and in "E" from one set of rows; the language
// picks the _C or the plain title and description columns.
void tst_zmainmenu_rules::menuDefinition_inEitherLanguage()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // All options are removed first, so only the three rows inserted below can appear in the
    // result.
    TESTDB_EXEC(db, QStringLiteral("delete from RV_MENUOPTION"));
    // The program row supplies the entry's description in both languages, matched to the option
    // through PROGRAMID.
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, DESCRIPTION_C) values "
                                   "('TSTPGM', 'Test program', '测试程序')"));
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, "
                               "PARENTMENUID, ISSHOWONMENU) values (20, 'Tools', '工具', null, null, 'Y')"));
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, "
                               "PARENTMENUID, ISSHOWONMENU) values (21, 'Run', '运行', 'TSTPGM', 20, 'Y')"));
    // Option 10 has ISSHOWONMENU 'N', so neither language may return it even though its id is the
    // lowest.
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, "
                               "PARENTMENUID, ISSHOWONMENU) values (10, 'Hidden', '隐藏', null, null, 'N')"));

    const QList<MenuEntry> chinese = menu_definition(QStringLiteral("C"));
    QCOMPARE(chinese.size(), 2); // the hidden option is not on the menu
    QCOMPARE(chinese.at(0).menuId, QStringLiteral("20"));
    QCOMPARE(chinese.at(0).title, QStringLiteral("工具"));
    // The NULL parent and program ids of the top-level option come back as empty strings, not as a
    // null marker.
    QVERIFY(chinese.at(0).parentId.isEmpty());
    QVERIFY(chinese.at(0).programId.isEmpty());
    QCOMPARE(chinese.at(1).programId, QStringLiteral("TSTPGM"));
    QCOMPARE(chinese.at(1).parentId, QStringLiteral("20"));
    QCOMPARE(chinese.at(1).description, QStringLiteral("测试程序"));

    // With "E" the same two rows come back, now carrying the plain-column title and description.
    const QList<MenuEntry> english = menu_definition(QStringLiteral("E"));
    QCOMPARE(english.size(), 2);
    QCOMPARE(english.at(0).title, QStringLiteral("Tools"));
    QCOMPARE(english.at(1).description, QStringLiteral("Test program"));
}

// Looks up program rows in RV_PGM: an unknown id yields an empty optional, and key1id is filled
// only when RV_PARAMETER has a row keyed by that program.
void tst_zmainmenu_rules::programDefinition_andNewLists()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    // A report program with no report group, and below it a non-report with group 'pgm2' that also
    // has a FORMCAPTION parameter.
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, REPORTGROUP) values "
                               "('TSTRPT', 'a report', 'Y', null)"));
    TESTDB_EXEC(db,
                QStringLiteral("insert into RV_PGM (PROGRAMID, DESCRIPTION, ISREPORT, REPORTGROUP) values "
                               "('TSTLST', 'a list', 'N', 'pgm2')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('TSTLST', 'FORMCAPTION', 'A list')"));

    // An unknown program id gives no definition and is not counted as a new list.
    QVERIFY(!program_definition(QStringLiteral("NOSUCH")));
    QVERIFY(!program_is_new_list(QStringLiteral("NOSUCH")));
    // a quote in the id finds nothing rather than breaking the statement
    QVERIFY(!program_definition(QStringLiteral("TST'RPT")));

    // The report has no parameter row, so its key1id stays empty and it is not a new list.
    const std::optional<ProgramDefinition> report = program_definition(QStringLiteral("TSTRPT"));
    QVERIFY(report);
    QCOMPARE(report->isReport, QStringLiteral("Y"));
    QVERIFY(report->key1id.isEmpty());
    QVERIFY(!program_is_new_list(QStringLiteral("TSTRPT")));

    const std::optional<ProgramDefinition> list = program_definition(QStringLiteral("TSTLST"));
    QVERIFY(list);
    // Here the parameter row keyed 'TSTLST' gives key1id back as the program's own id.
    QCOMPARE(list->key1id, QStringLiteral("TSTLST"));
    QVERIFY(program_is_new_list(QStringLiteral("TSTLST"))); // the group in any case
}

// Dumps RV_PARAMETER as lines of a quoted string expression, each line ending in "+" except the
// last, which ends in ";".
void tst_zmainmenu_rules::parameterDump_groupedPerProgram()
{
    DataModuleFixture fx;
    QVERIFY(fx.ready());
    QSqlDatabase db = fx.db.connection();
    TESTDB_EXEC(db, QStringLiteral("delete from RV_PARAMETER"));
    // An empty table still gives the opening and closing element lines, with nothing between them.
    QCOMPARE(parameter_dump_lines(), (QStringList{"'<PgmParameter>'+", "'</PgmParameter>';"}));

    // Rows are inserted as PB before PA, and within PA FORMCAPTION before CHILDFORM, so the
    // expected output shows that both programs and keys are sorted.
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('PB', 'MASTERTABLE', 'ITEM')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('PA', 'FORMCAPTION', 'Items')"));
    TESTDB_EXEC(db, QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values "
                                   "('PA', 'CHILDFORM', null)"));
    // Each program becomes an element "<id" holding one key="value" line per parameter and closed
    // by "/>"; the NULL CHILDFORM value is written as an empty quoted value.
    QCOMPARE(parameter_dump_lines(), (QStringList{
                                         "'<PgmParameter>'+",
                                         "'  <PA'+",
                                         "'    CHILDFORM=\"\"'+",
                                         "'    FORMCAPTION=\"Items\"'+",
                                         "'    />'+",
                                         "'  <PB'+",
                                         "'    MASTERTABLE=\"ITEM\"'+",
                                         "'    />'+",
                                         "'</PgmParameter>';",
                                     }));
}

// Runs without a GUI application object, since these rules create no widgets.
QTEST_GUILESS_MAIN(tst_zmainmenu_rules)
#include "tst_zmainmenu_rules.moc"
