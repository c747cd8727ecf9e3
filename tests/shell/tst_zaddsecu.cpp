// The rights screen as ADMIN uses it: the users and programs it offers, the boxes a program offers, Select
// All, the saved row of RV_SECU (positions the program does not offer keep what was loaded for them, the
// demo grants of prices and amounts among them) and the status line, and the grant taking effect in the
// rights the program then gets.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/sql_builders.h"

#include "shell/zaddsecu.h"
#include "shell/zaddsecu_rules.h"
#include "shell/zusrdtl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

// The cases share one session, and no init resets the database, so rows stored by one case remain
// for the cases declared after it. aSecondSave deletes the LI/ZCOMPMAS row that the Select All
// case stored, so it can see a program without rights.
class tst_zaddsecu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void rules_storeOfferedTicksAndKeepTheOthers_andCheckTheTarget();
    void lists_leaveOutSupervisorAndInactiveUsers_andOfferEveryProgram();
    void selectAllAndSave_storeTheTicksAndKeepTheHiddenPositions_andTheGrantTakesEffect();
    void demoGrantsOfPricesAndAmounts_surviveASave();
    void aSecondSave_updatesTheRowAndStampsTheSavingUser();
    void aSaveWithoutProgram_isRefused();
    void twoAdministrators_theLaterSaveIsRefusedAndNothingIsLost_data();
    void twoAdministrators_theLaterSaveIsRefusedAndNothingIsLost();

private:
    // Sets the user code to ADMIN, creates the screen through FormRegistry by class name and shows
    // it. The caller owns the screen through the unique_ptr.
    std::unique_ptr<Tfrm_zaddsecu> openForm();
    // Picks by the shown text. A text missing from a combo gives index -1, which the comparisons
    // below catch.
    void choose(Tfrm_zaddsecu *form, const QString &user, const QString &program);
    // FUNCTION1 to FUNCTION12 of the stored row as 12 characters, with a null shown as "-".
    QString storedRights(const QString &user, const QString &program);
    ScreenSession m_session;
};

void tst_zaddsecu::initTestCase()
{
    QVERIFY(m_session.start());
    register_admin_forms();
    // Language "C" gives the screen the texts that the later comparisons use.
    dm_master1->LanguageID = QStringLiteral("C");
    // GONE has status X and LI has status O. The lists case expects only LI to be offered.
    m_session.exec(
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('GONE', 'Gone', 1, 'X')"));
    m_session.exec(
        QStringLiteral("insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('LI', 'Li', 1, 'O')"));
}

void tst_zaddsecu::cleanupTestCase()
{
    m_session.stop<Tfrm_zaddsecu>();
}

std::unique_ptr<Tfrm_zaddsecu> tst_zaddsecu::openForm()
{
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    std::unique_ptr<Tfrm_zaddsecu> form(
        qobject_cast<Tfrm_zaddsecu *>(FormRegistry::create(QStringLiteral("Tfrm_zaddsecu"))));
    form->show();
    return form;
}

void tst_zaddsecu::choose(Tfrm_zaddsecu *form, const QString &user, const QString &program)
{
    form->ComboUser->setCurrentIndex(form->ComboUser->findText(user));
    form->ComboPgm->setCurrentIndex(form->ComboPgm->findText(program));
    QCOMPARE(form->currentUser(), user);
    QCOMPARE(form->currentProgram(), program);
}

QString tst_zaddsecu::storedRights(const QString &user, const QString &program)
{
    QString sql = QStringLiteral("select ");
    for (int n = 1; n <= 12; ++n)
        sql += QStringLiteral("coalesce(FUNCTION%1, '-') || ").arg(n);
    return m_session.scalar(sql + QStringLiteral("'' from RV_SECU where USERID=") + quoted_str(user)
                            + QStringLiteral(" and PROGRAMID=") + quoted_str(program));
}

void tst_zaddsecu::rules_storeOfferedTicksAndKeepTheOthers_andCheckTheTarget()
{
    const QStringList captions = {QStringLiteral("Help"), QString(), QStringLiteral("Edit"),
                                  QStringLiteral(" ")};
    QList<bool> all;
    for (int n = 0; n < 12; ++n)
        all << true;
    // Only positions 1 and 3 have a caption that is not blank. With every box ticked and no stored
    // rights, they get Y and every other position gets N.
    QCOMPARE(rights_to_store(all, captions, QString()), QStringLiteral("YNYNNNNNNNNN"));
    // No ticks over "YYYYNNNNNNNY": offered positions 1 and 3 become N, while unoffered 2, 4 and
    // 12 keep their Y, which gives "NYNYNNNNNNNY".
    QCOMPARE(rights_to_store({}, captions, QStringLiteral("YYYYNNNNNNNY")), QStringLiteral("NYNYNNNNNNNY"));

    // A missing user or program raises a message in both languages. A complete target, checked
    // just after, raises none.
    for (const QString &language : {QStringLiteral("C"), QStringLiteral("E")}) {
        QVERIFY(!raised_message([&] {
                     check_grant_target(QString(), QStringLiteral("PO"), language);
                 }).isEmpty());
        QVERIFY(!raised_message([&] {
                     check_grant_target(QStringLiteral("LI"), QString(), language);
                 }).isEmpty());
    }
    QCOMPARE(raised_message(
                 [] { check_grant_target(QStringLiteral("LI"), QStringLiteral("PO"), QStringLiteral("C")); }),
             QString());
    QCOMPARE(program_selected_text(QStringLiteral("PO"), QStringLiteral("E")),
             QStringLiteral("Program PO is selected."));
    QCOMPARE(rights_saved_text(QStringLiteral("PO"), QStringLiteral("E")),
             QStringLiteral("Program PO security is saved."));
}

void tst_zaddsecu::lists_leaveOutSupervisorAndInactiveUsers_andOfferEveryProgram()
{
    auto form = openForm();
    QCOMPARE(form->windowTitle().left(5), QStringLiteral("给用户授权"));
    QStringList users;
    for (int k = 0; k < form->ComboUser->count(); ++k)
        users << form->ComboUser->itemText(k);
    QVERIFY2(users.contains(QStringLiteral("LI")) && users.contains(QStringLiteral("ADMIN")),
             qPrintable(users.join(',')));
    QVERIFY(!users.contains(QStringLiteral("SUPERVISOR")));
    QVERIFY(!users.contains(QStringLiteral("GONE")));
    // The first user is selected and the rights panel stays hidden until a program is chosen.
    QCOMPARE(form->ComboUser->currentIndex(), 0);
    QVERIFY(form->P_Func->isHidden());
    // every program of the catalogue, those on no menu too (letters run from the case list)
    QStringList offered;
    for (int k = 0; k < form->ComboPgm->count(); ++k)
        offered << form->ComboPgm->itemText(k);
    // The offered programs are every RV_PGM id, in the same order.
    QCOMPARE(offered.join(QLatin1Char(',')),
             m_session.scalar(
                 QStringLiteral("select list(trim(PROGRAMID), ',') from (select PROGRAMID from RV_PGM "
                                "order by PROGRAMID)")));
    // Choosing each of these must work, and choose checks the selection.
    for (const char *program : {"MILETTER", "LETTER_MI", "SPROXY", "ZRMKMAS1"}) {
        QVERIFY2(offered.contains(QLatin1String(program)), program);
        choose(form.get(), QStringLiteral("LI"), QLatin1String(program));
    }
}

void tst_zaddsecu::selectAllAndSave_storeTheTicksAndKeepTheHiddenPositions_andTheGrantTakesEffect()
{
    // a stale grant from when the program offered every position
    m_session.exec(
        QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION3, FUNCTION4, "
                       "FUNCTION5, FUNCTION6, FUNCTION7, FUNCTION8, FUNCTION9, FUNCTION10, FUNCTION11, "
                       "FUNCTION12) values ('LI', 'ZPGMPARM', 'N', 'Y', 'N', 'Y', 'Y', 'N', 'Y', 'Y', 'Y', "
                       "'Y', 'Y', 'Y')"));
    auto form = openForm();
    choose(form.get(), QStringLiteral("LI"), QStringLiteral("ZPGMPARM"));
    QVERIFY(form->P_Func->isVisible());
    QCOMPARE(form->lbl_function.at(0)->text(), QStringLiteral("Help"));
    QCOMPARE(form->EditDescription->text(), QStringLiteral("模块参数文本"));
    QCOMPARE(form->statusLine(), QStringLiteral("模块[ ZPGMPARM ] 被选中授权中."));
    // ZPGMPARM offers 1 help, 3 edit and 6 view
    QList<int> visible;
    for (int n = 0; n < 12; ++n)
        if (form->CheckBoxes.at(n)->isVisible())
            visible << n + 1;
    QCOMPARE(visible, (QList<int>{1, 3, 6}));
    QVERIFY(form->CheckBoxes.at(1)->isChecked()); // the stale "Y" as loaded

    // Select All ticks the offered positions 1, 3 and 6.
    click(form->btn_selectall);
    for (int n : {1, 3, 6})
        QVERIFY(form->CheckBoxes.at(n - 1)->isChecked());
    // Unticks position 3, the Edit box.
    form->CheckBoxes.at(2)->setChecked(false);
    click(form->btn_ok);
    // the positions without a box keep what was stored for them
    QCOMPARE(storedRights(QStringLiteral("LI"), QStringLiteral("ZPGMPARM")), QStringLiteral("YYNYYYYYYYYY"));
    QCOMPARE(form->statusLine(), QStringLiteral("模块[ ZPGMPARM ] 的授权已经保存,请继续授权其他模块..."));
    QVERIFY(form->isVisible()); // open for the next grant

    // Select All on a program without a row ticks no hidden box
    choose(form.get(), QStringLiteral("LI"), QStringLiteral("ZCOMPMAS"));
    for (QCheckBox *box : std::as_const(form->CheckBoxes))
        QVERIFY(!box->isChecked());
    click(form->btn_selectall);
    click(form->btn_ok);
    // With no row to keep from, only the offered positions 1, 3 and 6 are Y.
    QCOMPARE(storedRights(QStringLiteral("LI"), QStringLiteral("ZCOMPMAS")), QStringLiteral("YNYNNYNNNNNN"));
    // A new row is stamped with the saving user as both first and last staff.
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select FIRSTSTAFF || '/' || LASTSTAFF from RV_SECU where USERID='LI' "
                                "and PROGRAMID='ZCOMPMAS'")),
             QStringLiteral("ADMIN/ADMIN"));
    // what the program gets when LI opens it: no command it does not offer; prices and amounts as granted
    QCOMPARE(m_session.scalar(QStringLiteral("select OFUNCTIONAUTH from SP_ZGETUSERSECUREDFUNCTION('LI', '', "
                                             "'ZPGMPARM', '')")),
             QStringLiteral("YNNNNYNNNNNY"));
}

void tst_zaddsecu::demoGrantsOfPricesAndAmounts_surviveASave()
{
    // The demo grants the right to see prices and amounts in programs whose catalogue row names no
    // caption for it: the screen shows no box there, and saving such a grant unchanged changes nothing.
    const QString sql = QStringLiteral(
        "select list(trim(s.USERID) || '/' || trim(s.PROGRAMID), ',') from (select s.USERID, s.PROGRAMID "
        "from RV_SECU s join RV_PGM p on p.PROGRAMID = s.PROGRAMID where s.USERID in ('ADMIN', 'WANG') and "
        "s.FUNCTION12 = 'Y' and "
        "trim(coalesce(p.FUNCTION12, '')) = '' order by s.USERID, s.PROGRAMID) s");
    // Seven grants, sorted by user and program in the query.
    const QStringList grants = m_session.scalar(sql).split(QLatin1Char(','));
    QCOMPARE(grants, QStringList({"ADMIN/BOMDTL", "ADMIN/ISSUEPLAN", "ADMIN/ISSUEQTY", "WANG/CUSTOMER",
                                  "WANG/GUDING", "WANG/HETONG", "WANG/VENDOR"}));
    auto form = openForm();
    for (const QString &grant : grants) {
        const QString user = grant.section(QLatin1Char('/'), 0, 0);
        const QString program = grant.section(QLatin1Char('/'), 1, 1);
        const QString before = storedRights(user, program);
        choose(form.get(), user, program);
        // Position 12 has no caption in these programs, so its box stays hidden.
        QVERIFY2(form->CheckBoxes.at(11)->isHidden(), qPrintable(grant));
        click(form->btn_ok);
        QCOMPARE(form->statusLine(), rights_saved_text(program, QStringLiteral("C")));
        // Saving unchanged keeps every position, including the hidden Y at position 12 checked
        // next.
        QCOMPARE(storedRights(user, program), before);
        QCOMPARE(before.right(1), QStringLiteral("Y"));
    }
}

void tst_zaddsecu::aSecondSave_updatesTheRowAndStampsTheSavingUser()
{
    // A row first and last stamped by BOSS, with only FUNCTION1 set.
    m_session.exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FIRSTSTAFF, LASTSTAFF) "
                                  "values ('LI', 'ZCURMAS', 'Y', 'BOSS', 'BOSS')"));
    auto form = openForm();
    // A program without stored rights shows no stamp, only the greyed proposal of what a save stamps.
    m_session.exec(QStringLiteral("delete from RV_SECU where USERID='LI' and PROGRAMID='ZCOMPMAS'"));
    choose(form.get(), QStringLiteral("LI"), QStringLiteral("ZCOMPMAS"));
    QCOMPARE(form->EditStaff->text(), QString());
    QCOMPARE(form->EditLastUpdate->text(), QString());
    QCOMPARE(form->EditStaff->placeholderText(), QStringLiteral("ADMIN"));
    QVERIFY(!form->EditLastUpdate->placeholderText().isEmpty());
    choose(form.get(), QStringLiteral("LI"), QStringLiteral("ZCURMAS"));
    QCOMPARE(form->EditStaff->text(), QStringLiteral("BOSS"));
    QCOMPARE(form->EditStaff->placeholderText(), QString());
    // FUNCTION1 is loaded as ticked.
    QVERIFY(form->CheckBoxes.at(0)->isChecked());
    form->CheckBoxes.at(8)->setChecked(true); // "Rate"
    click(form->btn_ok);
    // Loaded position 1 and the newly ticked position 9 are Y.
    QCOMPARE(storedRights(QStringLiteral("LI"), QStringLiteral("ZCURMAS")), QStringLiteral("YNNNNNNNYNNN"));
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select FIRSTSTAFF || '/' || LASTSTAFF from RV_SECU where USERID='LI' "
                                "and PROGRAMID='ZCURMAS'")),
             QStringLiteral("BOSS/ADMIN"));
    // After the save, the staff field shows the saving user.
    QCOMPARE(form->EditStaff->text(), QStringLiteral("ADMIN"));
}

void tst_zaddsecu::aSaveWithoutProgram_isRefused()
{
    auto form = openForm();
    const QString before = m_session.scalar(QStringLiteral("select count(*) from RV_SECU"));
    m_session.boxes->clear();
    // openForm chooses no program, so OK is pressed with none selected.
    click(form->btn_ok);
    QCOMPARE(m_session.boxes->last_text(), QStringLiteral("请选择授权模块!"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_SECU")), before);
}

void tst_zaddsecu::twoAdministrators_theLaterSaveIsRefusedAndNothingIsLost_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("rowBefore");
    QTest::newRow("a row both read") << QStringLiteral("ZUSRMAS") << true;
    QTest::newRow("no row yet") << QStringLiteral("ZPGMMAS") << false;
}

void tst_zaddsecu::twoAdministrators_theLaterSaveIsRefusedAndNothingIsLost()
{
    QFETCH(QString, program);
    QFETCH(bool, rowBefore);
    // In this row, both administrators read a row that already has a LASTUPDATE and a LASTSTAFF.
    if (rowBefore)
        m_session.exec(
            QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, LASTUPDATE, LASTSTAFF) "
                           "values ('LI', ")
            + quoted_str(program) + QStringLiteral(", 'N', '2026-01-02 03:04:05.1234', 'BOSS')"));
    // Both administrators choose the same user and program before either saves.
    auto first = openForm();
    // Both screens are opened as ADMIN.
    auto second = openForm();
    choose(first.get(), QStringLiteral("LI"), program);
    choose(second.get(), QStringLiteral("LI"), program);
    // Position 1 is offered, so its tick takes part in the save.
    QVERIFY(first->CheckBoxes.at(0)->isVisible());

    first->CheckBoxes.at(0)->setChecked(true);
    // The first save goes through and stores Y at position 1.
    click(first->btn_ok);
    QCOMPARE(storedRights(QStringLiteral("LI"), program).left(1), QStringLiteral("Y"));

    m_session.boxes->clear();
    second->CheckBoxes.at(0)->setChecked(false);
    // Position 2 is ticked only when it is offered, so the second save differs from what was read.
    second->CheckBoxes.at(1)->setChecked(second->CheckBoxes.at(1)->isVisible());
    click(second->btn_ok);
    // The row changed after the second screen read it (in the "no row yet" case it did not exist
    // then), so the save is refused with row_changed_message.
    QCOMPARE(m_session.boxes->last_text(), row_changed_message());
    // The first grant stands; the second changed nothing and left one row.
    QCOMPARE(storedRights(QStringLiteral("LI"), program).left(2), QStringLiteral("YN"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_SECU where USERID='LI' and PROGRAMID=")
                              + quoted_str(program)),
             QStringLiteral("1"));

    // Read again, the second administrator's save goes through over the stored version.
    choose(second.get(), QStringLiteral("LI"), QStringLiteral("PO"));
    choose(second.get(), QStringLiteral("LI"), program);
    // The reread row shows the first administrator's Y.
    QVERIFY(second->CheckBoxes.at(0)->isChecked());
    second->CheckBoxes.at(0)->setChecked(false);
    m_session.boxes->clear();
    click(second->btn_ok);
    // No box, so this save went through.
    QCOMPARE(m_session.boxes->last_text(), QString());
    // Position 1 now holds the second administrator's N.
    QCOMPARE(storedRights(QStringLiteral("LI"), program).left(1), QStringLiteral("N"));
}

QTEST_MAIN(tst_zaddsecu)
#include "tst_zaddsecu.moc"
