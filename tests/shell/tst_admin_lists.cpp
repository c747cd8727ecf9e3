// The administration lists as the super user opens them from the menu: his rights come from the
// database, and the list offers him only the commands its program has, never more.

#include "support/screen_fixture.h"

#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"

#include <QToolButton>
#include <QtTest>

#include <memory>

class tst_admin_lists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void superUser_getsOnlyTheListsCommands_data();
    void superUser_getsOnlyTheListsCommands();

private:
    ScreenSession m_s;
};

void tst_admin_lists::initTestCase()
{
    QVERIFY(m_s.start());
    // every list has a row to edit
    m_s.exec(QStringLiteral("insert into RV_SEQ (KEYNO, TYPEID, PREFIXID, YEARNO, MONTHNO, DAYNO, NUM) "
                            "values ('LISTSEQ', 'A', 'ZZ', 2030, 1, 1, 0)"));
    m_s.exec(QStringLiteral("update or insert into RV_USR (USERID, NAME, LEVELNO, STATUS) "
                            "values ('LISTUSER', 'list user', 10, 'O') matching (USERID)"));
}

void tst_admin_lists::cleanupTestCase()
{
    m_s.stop<Tfrm_zlst>();
}

void tst_admin_lists::superUser_getsOnlyTheListsCommands_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("user");
    // new, edit, delete, status change, view, copy: the letter when enabled, "-" when not
    QTest::addColumn<QString>("commands");
    QTest::newRow("document types, supervisor") << "ZDOCDTL"
                                                << "SUPERVISOR"
                                                << "-E--V-";
    QTest::newRow("document types, level 99") << "ZDOCDTL"
                                              << "BOSS99"
                                              << "-E--V-";
    QTest::newRow("number counters") << "ZSEQDTL"
                                     << "SUPERVISOR"
                                     << "-E--V-";
    QTest::newRow("periods") << "ZPERDDTL"
                             << "SUPERVISOR"
                             << "NE--V-";
    QTest::newRow("periods, level 99") << "ZPERDDTL"
                                       << "BOSS99"
                                       << "NE--V-";
    QTest::newRow("currencies") << "ZCURMAS"
                                << "SUPERVISOR"
                                << "NED-VC";
    QTest::newRow("users") << "ZUSRMAS"
                           << "SUPERVISOR"
                           << "NED-VC";
}

void tst_admin_lists::superUser_getsOnlyTheListsCommands()
{
    QFETCH(QString, program);
    QFETCH(QString, user);
    QFETCH(QString, commands);
    m_s.exec(QStringLiteral("update or insert into RV_USR (USERID, NAME, LEVELNO, STATUS) "
                            "values ('BOSS99', 'boss', 99, 'O') matching (USERID)"));
    // what the menu does before it opens a list
    QString rights, functions;
    user_function_rights(program, user, 99, rights, functions);
    rvglobal1().setPgmFunkey(rights);
    rvglobal1().setPgmFunList(functions);

    Tfrm_zlstcomp comp;
    comp.Pgm.LstFormPgmID = program;
    comp.MasterData.DataSet = zdm_master->cds_MasterList;
    comp.DetailData.DataSet = zdm_master->cds_DetailList;
    auto list = std::make_unique<Tfrm_zlst>(comp);
    m_s.boxes->queue_answers({mrYes});
    list->RequestTabControlChange(1); // every row
    QVERIFY(list->ds_master()->RecordCount() > 0);

    const QList<QPair<QToolButton *, QChar>> buttons = {
        {list->btn_new, QLatin1Char('N')},  {list->btn_edit, QLatin1Char('E')},
        {list->btn_del, QLatin1Char('D')},  {list->btn_chgstatus, QLatin1Char('S')},
        {list->btn_view, QLatin1Char('V')}, {list->btn_copy, QLatin1Char('C')},
    };
    QString shown;
    for (const auto &b : buttons)
        shown += b.first->isEnabled() ? b.second : QLatin1Char('-');
    QCOMPARE(shown, commands);
    // the keys follow the buttons: F4 on a list without delete opens nothing
    QVERIFY(!list->ActionDeleteCmd->isEnabled() || commands.at(2) == QLatin1Char('D'));
}

QTEST_MAIN(tst_admin_lists)
#include "tst_admin_lists.moc"
