// Menu maintenance as the supervisor reaches it: the menu entry, the generic list of the options and the
// record-edit screen in the edit host; a changed option shows in the menu built at the next login.

#include "support/screen_fixture.h"

#include "framework/kwdbgrid.h"
#include "framework/zdtl.h"
#include "framework/zlst.h"
#include "shell/zmainmenu.h"
#include "shell/zmenuset.h"
#include "shell/zpass.h"

#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

namespace {

// Types a text that is not plain ASCII, as an input method commits it.
void type_text(QLineEdit *edit, const QString &text)
{
    // Ctrl+A selects any existing text so that the committed string replaces it instead of being
    // added to it.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // The whole text arrives as one committed input-method string, as it does when a user types
    // non-ASCII characters; Return then confirms the entry.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Every entry of the menu bar, as "title" for menus and "title > caption" below them.
QStringList menu_entries(QMenuBar *bar)
{
    // Collects entries depth first in menu order, so a program two levels down appears as "Menu >
    // Submenu > caption".
    QStringList entries;
    // The walker is a std::function so that the lambda can call itself for nested menus; it skips
    // separators and adds each submenu's title to the path.
    std::function<void(QMenu *, const QString &)> walk = [&](QMenu *menu, const QString &path) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu(), path + QStringLiteral(" > ") + a->text());
            else if (!a->isSeparator())
                entries << path + QStringLiteral(" > ") + a->text();
        }
    };
    // Each bar action is listed by its title alone, even when it has no menu, and is then walked
    // for the entries below it.
    for (QAction *a : bar->actions()) {
        entries << a->text();
        if (a->menu())
            walk(a->menu(), a->text());
    }
    return entries;
}

} // namespace

class tst_zmenuset : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void supervisor_changesAnOptionThroughTheMenuAndSeesItAtTheNextLogin();
    void otherUsers_neitherSeeTheProgramNorChangeAnOption();
    void refusedOption_isStoredOnceCorrected();
    void remarkLibrary_isReachedFromTheSystemMenu();

private:
    // Sets the user and builds a fresh main menu form, so the result is the menu that user would
    // get at the next login.
    QStringList menuOf(const QString &user);
    ScreenSession m_session;
};

// Starts one screen session for the whole test case and switches the language to "C", so menus and
// titles use the _C columns that the Chinese captions below expect.
void tst_zmenuset::initTestCase()
{
    QVERIFY(m_session.start());
    register_login_forms();
    register_framework_forms();
    dm_master1->LanguageID = QStringLiteral("C");
}

void tst_zmenuset::cleanupTestCase()
{
    m_session.stop<Tfrm_zdtl>();
}

QStringList tst_zmenuset::menuOf(const QString &user)
{
    rvglobal1().setUserCode(user);
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    menu->build_main_menu();
    return menu_entries(menu->MainMenu_apps);
}

// Opens menu maintenance the way the menu does, edits option 900's title, inserts separator 876,
// and checks that a newly built menu reflects the change.
void tst_zmenuset::supervisor_changesAnOptionThroughTheMenuAndSeesItAtTheNextLogin()
{
    const QStringList before = menuOf(QStringLiteral("SUPERVISOR"));
    QVERIFY2(before.contains(QStringLiteral("系统(&S) > 菜单设置 - ZMENUSET")), qPrintable(before.join('|')));
    QVERIFY(before.contains(QStringLiteral("帮助(&H) > 关于 - QXABORT")));

    // Each when_shown handler is registered before the call that shows its form and runs while
    // that call is still in progress, so the inner host handlers fire inside setLstStatus.
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    bool listShown = false;
    QString focused;
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        listShown = true;
        // Tab 1 lists all options, so option 900 can be located even though other tabs may filter
        // it out.
        list->RequestTabControlChange(1); // all options
        QVERIFY(list->ds_master()->Locate(QStringLiteral("MENUID"), 900));
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            auto *form = qobject_cast<Tfrm_zmenuset *>(host->ChildForm());
            QVERIFY(form);
            QCOMPARE(host->windowTitle().left(4), QStringLiteral("菜单设置"));
            QVERIFY(form->EditMENUTITLE_C->isEnabled());
            // The focused control is recorded before typing, so the check after dispatch can tell
            // which input the edit host focused when editing started.
            focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            type_text(form->EditMENUTITLE_C, QStringLiteral("帮助二(&H)"));
            // Ctrl+Return confirms the record and closes the host.
            press(host, Qt::Key_Return, Qt::ControlModifier);
        });
        // Editing opens the host on the list's current row (option 900); once the host closes, the
        // list row must already carry the new title.
        list->setLstStatus(doEdit);
        QCOMPARE(list->ds_master()->FieldByName(QStringLiteral("MENUTITLE_C"))->asString(),
                 QStringLiteral("帮助二(&H)"));

        // a new separator under the system menu
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            auto *form = qobject_cast<Tfrm_zmenuset *>(host->ChildForm());
            type_into(form->EditMENUID, QStringLiteral("876"));
            type_into(form->EditMENUTITLE, QStringLiteral("line"));
            type_into(form->EditPROGRAMID, QStringLiteral("-"));
            type_into(form->EditPARENTMENUID, QStringLiteral("870"));
            // Clicking the checkbox must set ISSHOWONMENU to "Y" in the dataset before the record
            // is confirmed.
            form->CheckISSHOWONMENU->click();
            QCOMPARE(form->MasterDataSet()->FieldByName(QStringLiteral("ISSHOWONMENU"))->asString(),
                     QStringLiteral("Y"));
            press(host, Qt::Key_Return, Qt::ControlModifier);
        });
        list->setLstStatus(doInsert);
    });
    // Opens ZMENUSET through the main menu's own dispatch, which shows the list and so runs the
    // handlers above.
    menu->dispatch_program(QStringLiteral("ZMENUSET"));
    QVERIFY(listShown);
    QCOMPARE(focused, QStringLiteral("EditMENUTITLE_C")); // the name control in edit
    // Concatenating the two columns checks the stored flag and program id in one query: "Y"
    // followed by "-".
    QCOMPARE(m_session.scalar(
                 QStringLiteral("select ISSHOWONMENU || PROGRAMID from RV_MENUOPTION where MENUID=876")),
             QStringLiteral("Y-"));

    // A new menu built for the supervisor shows the changed title over the same program entry, and
    // the old title no longer appears anywhere.
    const QStringList after = menuOf(QStringLiteral("SUPERVISOR"));
    QVERIFY2(after.contains(QStringLiteral("帮助二(&H) > 关于 - QXABORT")), qPrintable(after.join('|')));
    QVERIFY(!after.contains(QStringLiteral("帮助(&H)")));
}

// A non-supervisor neither finds ZMENUSET in the menu nor can change an option when the edit
// screen is opened directly.
void tst_zmenuset::otherUsers_neitherSeeTheProgramNorChangeAnOption()
{
    const QStringList entries = menuOf(QStringLiteral("ADMIN"));
    QVERIFY(!entries.join('|').contains(QStringLiteral("ZMENUSET")));

    // opened all the same (by a list that names it), the inputs stay disabled
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZMENUSET");
    host->Command = doEdit;
    host->KeyFieldName = QStringLiteral("MENUID");
    host->MasterFilter = QStringLiteral("MENUID='910'");
    host->EmbedChildForm();
    auto *form = qobject_cast<Tfrm_zmenuset *>(host->ChildForm());
    QVERIFY(form);
    // The record still loads and shows its title, so only its inputs are locked, not the reading
    // of it.
    QCOMPARE(form->EditMENUTITLE_C->text(), QStringLiteral("关于"));
    for (QWidget *input : std::initializer_list<QWidget *>{form->EditMENUID, form->EditMENUTITLE,
                                                           form->EditMENUTITLE_C, form->EditPROGRAMID,
                                                           form->EditPARENTMENUID, form->CheckISSHOWONMENU})
        QVERIFY2(!input->isEnabled(), qPrintable(input->objectName()));
    // Destroying the host must close the shared options dataset, which the check on cds_MENUOPTION
    // confirms.
    host.reset();
    QVERIFY(!zdm_master->cds_MENUOPTION->Active());
}

// Inserts an option that is first refused twice and then stored once corrected, with the typed
// values kept between attempts.
void tst_zmenuset::refusedOption_isStoredOnceCorrected()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
    host->ChildProgramID = QStringLiteral("ZMENUSET");
    host->Command = doInsert;
    host->KeyFieldName = QStringLiteral("MENUID");
    // The filter "1=2" matches no row, so the insert starts from an empty dataset.
    host->MasterFilter = QStringLiteral("1=2");
    host->EmbedChildForm();
    host->show();
    auto *form = qobject_cast<Tfrm_zmenuset *>(host->ChildForm());
    QVERIFY(form);
    const QString options = QStringLiteral("select count(*) from RV_MENUOPTION");
    const QString before = m_session.scalar(options);
    type_into(form->EditMENUTITLE, QStringLiteral("Mine"));
    // no id: refused in words, the database is not asked
    QCOMPARE(raised_message([&] { host->btn_okClick(); }), QStringLiteral("菜单编号不能为空!"));
    // an id another option has: the database refuses it
    type_into(form->EditMENUID, QStringLiteral("870"));
    // Id 870 already exists, so the database rejects the row; some message is shown, and the
    // option count and the typed title are unchanged.
    QVERIFY(!raised_message([&] { host->btn_okClick(); }).isEmpty());
    QCOMPARE(m_session.scalar(options), before);
    QCOMPARE(form->EditMENUTITLE->text(), QStringLiteral("Mine"));
    // With an unused id the same OK stores the row and shows no message.
    type_into(form->EditMENUID, QStringLiteral("877"));
    QCOMPARE(raised_message([&] { host->btn_okClick(); }), QString());
    QCOMPARE(m_session.scalar(QStringLiteral("select MENUTITLE from RV_MENUOPTION where MENUID=877")),
             QStringLiteral("Mine"));
    // The existing option 870 keeps its title, so the refused attempt did not overwrite it.
    QCOMPARE(m_session.scalar(QStringLiteral("select MENUTITLE from RV_MENUOPTION where MENUID=870")),
             QStringLiteral("&System"));
    QCOMPARE(m_session.scalar(options).toInt(), before.toInt() + 1);
    host.reset();
    // Removes the new option so later tests see the original options.
    m_session.exec(QStringLiteral("delete from RV_MENUOPTION where MENUID=877"));
}

// Checks that ZRMKMAS appears under the system menu and that inserting from its list opens the
// remark detail screen, not the generic one.
void tst_zmenuset::remarkLibrary_isReachedFromTheSystemMenu()
{
    const QStringList entries = menuOf(QStringLiteral("SUPERVISOR"));
    QVERIFY2(entries.contains(QStringLiteral("系统(&S) > 备注参考 - ZRMKMAS")),
             qPrintable(entries.join('|')));

    // the list of the library edits a remark in its own screen
    std::unique_ptr<Tfrm_zmainmenu> menu(make_form<Tfrm_zmainmenu>());
    bool listShown = false;
    QString child;
    when_shown<Tfrm_zlst>([&](Tfrm_zlst *list) {
        listShown = true;
        when_shown<Tfrm_zdtl>([&](Tfrm_zdtl *host) {
            // The class name of the embedded child form is recorded, so the check after dispatch
            // can tell which screen the list used.
            if (host->ChildForm())
                child = QString::fromLatin1(host->ChildForm()->metaObject()->className());
            auto *remarkId = host->ChildForm()->findChild<QLineEdit *>(QStringLiteral("EditREMARKID"));
            QVERIFY(remarkId);
            // The id is typed in lower case, and the count query below finds it as 'LIB1', so the
            // stored id ends up in upper case.
            type_into(remarkId, QStringLiteral("lib1"));
            press(host, Qt::Key_Return, Qt::ControlModifier);
        });
        // An empty string from raised_message means the insert raised no message.
        QCOMPARE(raised_message([&] { list->setLstStatus(doInsert); }), QString());
    });
    menu->dispatch_program(QStringLiteral("ZRMKMAS"));
    QVERIFY(listShown);
    QCOMPARE(child, QStringLiteral("Tfrm_zrmkdtl"));
    QCOMPARE(m_session.scalar(QStringLiteral("select count(*) from RV_REMARK where REMARKID='LIB1'")),
             QStringLiteral("1"));
    // Deletes the new remark so a rerun can insert the same id again.
    m_session.exec(QStringLiteral("delete from RV_REMARK where REMARKID='LIB1'"));
}

// Needs a full widget application because the tests show real forms.
QTEST_MAIN(tst_zmenuset)
#include "tst_zmenuset.moc"
