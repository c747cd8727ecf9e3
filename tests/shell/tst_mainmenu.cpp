/*
 * Drives the main menu form against a seeded database. initTestCase stores one clerk, a set of
 * programs with rights and parameters, and a menu tree. Before each test, init resets the session
 * to that clerk in language C and swaps the report and list openers for recorders. What gets
 * opened is observed through g_opened, which Tfrm_TFORM and those recorders append to, so each
 * test compares what opened with the message raised. Each test builds its own Tfrm_mainmenu into
 * m_menu, and cleanup deletes it.
 */
#include "dataaccess/data_module_fixture.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"
#include "framework/zlst_n.h"
#include "shell/mainmenu.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QtTest>

namespace {

// Log of openings, in order: "form" from Tfrm_TFORM, and "report <id>" and "list <id>" from the
// openers set in init. init clears it, so each test sees only its own entries.
QStringList g_opened;

// Registered in initTestCase under the name Tfrm_TFORM, which is the name the dispatch test
// reaches for program TFORM. exec records the opening and returns 0 at once, so no modal loop
// blocks the test.
class Tfrm_TFORM : public QDialog
{
public:
    using QDialog::QDialog;
    int exec() override
    {
        g_opened << QStringLiteral("form");
        return 0;
    }
};

// The captions of a menu tree as shown (hidden entries left out), nested entries indented by two blanks
// per level.
void collect(const QList<QAction *> &actions, int depth, QStringList &out)
{
    for (QAction *a : actions) {
        if (!a->isVisible())
            continue;
        // Each level adds two blanks. A separator inside top menu "Test" becomes "  -", and an
        // entry of its submenu "Sub" becomes four blanks plus its caption.
        out << QString(depth * 2, QLatin1Char(' ')) + (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->menu())
            collect(a->menu()->actions(), depth + 1, out);
    }
}

// Searches depth first for the action whose data string equals programId. A match inside a submenu
// wins over later siblings, and nullptr comes back when nothing matches.
QAction *find_action(const QList<QAction *> &actions, const QString &programId)
{
    for (QAction *a : actions) {
        if (a->data().toString() == programId)
            return a;
        if (a->menu()) {
            if (QAction *found = find_action(a->menu()->actions(), programId))
                return found;
        }
    }
    return nullptr;
}

} // namespace

class tst_mainmenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuTree_forAUserWithSomePrograms();
    void menuTree_supervisorSeesEverything();
    void dispatch_data();
    void dispatch();
    void pictures_dispatchByHintAndRefuseOtherHints();
    void captionRule();
    void parameterDump_bytes();
    void quit_asksFirst();
    void listProgram_opensTheGenericList();

private:
    void exec(const QString &sql);
    std::unique_ptr<DataModuleFixture> m_fx;
    MessageBoxAnswerer *m_boxes = nullptr;
    Tfrm_mainmenu *m_menu = nullptr;
};

// Runs one statement on the fixture's connection and commits right after, so the form's own
// queries see the row. A failing statement fails the test with the database error followed by the
// SQL text.
void tst_mainmenu::exec(const QString &sql)
{
    QSqlDatabase db = m_fx->db.connection();
    QSqlQuery q(db);
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QStringLiteral(": ") + sql));
    db.commit();
}

void tst_mainmenu::initTestCase()
{
    m_boxes = new MessageBoxAnswerer;
    m_fx = std::make_unique<DataModuleFixture>();
    QVERIFY(m_fx->ready());
    register_form_class<Tfrm_TFORM>(QStringLiteral("Tfrm_TFORM"));
    // Empties the menu table so the tree holds only the rows inserted below. The program rows use
    // update or insert, so a program id that already exists is overwritten, not duplicated.
    exec(QStringLiteral("delete from RV_MENUOPTION"));
    exec(QStringLiteral(
        "insert into RV_USR (USERID, NAME, LEVELNO, STATUS) values ('CLERK', 'Clerk', 1, 'O')"));
    // TNOFORM has no registered form class, TRPT is a report, and TNEW belongs to report group
    // PGM2. P is a prefix of the right PO, which the dispatch test shows grants nothing for P.
    const char *const programs[][4] = {
        // id, isreport, reportgroup, description
        {"TFORM", "N", "", "Test form"}, {"TNOFORM", "N", "", "Not built"}, {"TRPT", "Y", "", "Test report"},
        {"TLIST", "N", "", "Test list"}, {"TNEW", "N", "PGM2", "New list"}, {"P", "N", "", "Short id"},
        {"CHECK", "N", "", "Check"},     {"TNORIGHT", "N", "", "No right"},
    };
    for (const auto &p : programs)
        exec(
            QStringLiteral(
                "update or insert into RV_PGM (PROGRAMID, ISREPORT, REPORTGROUP, DESCRIPTION, DESCRIPTION_C) "
                "values ('%1', '%2', '%3', '%4', '%4')")
                .arg(QLatin1String(p[0]), QLatin1String(p[1]), QLatin1String(p[2]), QLatin1String(p[3])));
    // TLIST and TNEW get a master table. TNEW's caption carries double quotes, which the dump and
    // the document list must pass through unchanged.
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLIST', 'MASTERTABLE', 'POH')"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TNEW', 'MASTERTABLE', 'POH')"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TNEW', 'MASTERSELECTCOL', '*')"));
    exec(QStringLiteral(
        "insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TNEW', 'FORMCAPTION', 'New \"list\"')"));
    // Rights with FUNCTION2 and FUNCTION6 set to Y and FUNCTION1 set to N. After a successful
    // dispatch the test expects the key string NYNNNYNNNNNN, with Y at positions 2 and 6. P gets
    // no row here.
    for (const char *id : {"TFORM", "TNOFORM", "TRPT", "TLIST", "TNEW", "PO", "CHECK", "QXABORT"})
        exec(QStringLiteral("insert into RV_SECU (USERID, PROGRAMID, FUNCTION1, FUNCTION2, FUNCTION6) "
                            "values ('CLERK', '%1', 'N', 'Y', 'Y')")
                 .arg(QLatin1String(id)));
    // A rights row with no function granted. The dispatch test expects the no-right message for
    // it, the same as for a program with no row.
    exec(QStringLiteral(
        "insert into RV_SECU (USERID, PROGRAMID, FUNCTION1) values ('CLERK', 'TNORIGHT', 'N')"));
    // Row 17 points to parent 99, which does not exist, and row 18 points to parent 19, which
    // comes later. The supervisor test shows both are dropped, which leaves "Late" empty.
    const char *const menu[][4] = {
        // menuid, title, programid, parent
        {"10", "Test", "", ""},
        {"11", "", "TFORM", "10"},
        {"12", "", "P", "10"},
        {"13", "", "CHECK", "10"},
        {"14", "", "-", "10"},
        {"15", "Sub", "", "10"},
        {"16", "", "TLIST", "15"},
        {"17", "", "TRPT", "99"},
        {"18", "", "TNEW", "19"},
        {"19", "Late", "", "10"},
        {"20", "", "PO", "10"},
        // a menu of programs the clerk may not open, one of them in a submenu
        {"30", "Closed", "", ""},
        {"31", "", "P", "30"},
        {"32", "", "-", "30"},
        {"33", "Closed sub", "", "30"},
        {"34", "", "CHECK", "33"},
    };
    // An empty program id becomes an unquoted NULL, and so does an empty parent. Ids and parents
    // go in as numbers. For example, {"14", "", "-", "10"} gives values (14, '', '', '-', 10,
    // 'Y').
    for (const auto &m : menu)
        exec(QStringLiteral(
                 "insert into RV_MENUOPTION (MENUID, MENUTITLE, MENUTITLE_C, PROGRAMID, PARENTMENUID, "
                 "ISSHOWONMENU) values (%1, '%2', '%2', %3, %4, 'Y')")
                 .arg(QLatin1String(m[0]), QLatin1String(m[1]),
                      *m[2] ? QStringLiteral("'%1'").arg(QLatin1String(m[2])) : QStringLiteral("NULL"),
                      *m[3] ? QLatin1String(m[3]) : QLatin1String("NULL")));
}

void tst_mainmenu::init()
{
    // Resets the session each time: clerk at level 1, an empty function key so dispatch can be
    // checked against its own key, and language C. Single tests switch to E when they need the
    // English texts.
    rvglobal1().setUserCode(QStringLiteral("CLERK"));
    rvglobal1().setUserLevel(1);
    rvglobal1().setPgmFunkey(QString());
    m_fx->m1->LanguageID = QStringLiteral("C");
    g_opened.clear();
    m_boxes->clear();
    // Swaps the real report and list windows for recorders, so dispatch returns at once and leaves
    // its trace in g_opened.
    Tfrm_zmainmenu::setReportOpener([](const QString &id) { g_opened << QStringLiteral("report ") + id; });
    Tfrm_zmainmenu::setListOpener([](Tfrm_zlstcomp &comp) {
        g_opened << QStringLiteral("list ") + comp.Pgm.LstFormPgmID;
        // The list component handed over must already be bound to the shared master list dataset.
        QVERIFY(comp.MasterData.DataSet == zdm_master->cds_MasterList);
    });
}

void tst_mainmenu::cleanup()
{
    // Only the form in m_menu is freed here. Extra forms made inside a test are held in
    // unique_ptr.
    delete m_menu;
    m_menu = nullptr;
}

void tst_mainmenu::menuTree_forAUserWithSomePrograms()
{
    m_menu = make_form<Tfrm_mainmenu>();
    QStringList tree;
    collect(m_menu->MainMenu_apps->actions(), 0, tree);
    // No menu or submenu without a program the clerk may open ("Late" holds none, "Closed" only
    // programs of others).
    const QStringList expected = {
        "Test",        "  Test form - TFORM",   "  -",
        "  Sub",       "    Test list - TLIST", "  采购订单 - PO",
        "(&Z)关于",    "  (&Y)关于 - QXABORT",  "  (&J) 计算器",
        "  (&Q) 退出",
    };
    // The clerk sees neither P, CHECK, nor the "Closed" menu, although a rights row exists for
    // CHECK. Only TFORM, the separator, Sub with TLIST, and PO remain from the inserted rows.
    QCOMPARE(tree, expected);
    // Both administration actions stay disabled at user level 1.
    QVERIFY(!m_menu->AddUserSecurity->isEnabled());
    QVERIFY(!m_menu->ClearTempTables->isEnabled());
    // the name ADMIN below the super users' level opens no rights screen
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    // Held in unique_ptr because m_menu already holds the clerk's form, and cleanup frees only
    // that one.
    std::unique_ptr<Tfrm_mainmenu> admin(make_form<Tfrm_mainmenu>());
    QVERIFY(!admin->AddUserSecurity->isEnabled());
}

void tst_mainmenu::menuTree_supervisorSeesEverything()
{
    rvglobal1().setUserCode(QStringLiteral("SUPERVISOR"));
    // Level 99 with language E. CHECK must show both directly under "Test" (two blanks) and inside
    // "Closed sub" (four blanks).
    rvglobal1().setUserLevel(99);
    m_fx->m1->LanguageID = QStringLiteral("E");
    m_menu = make_form<Tfrm_mainmenu>();
    QStringList tree;
    collect(m_menu->MainMenu_apps->actions(), 0, tree);
    QVERIFY(tree.contains(QStringLiteral("  Short id - P")));
    QVERIFY(tree.contains(QStringLiteral("Closed")));
    QVERIFY(tree.contains(QStringLiteral("    Check - CHECK")));
    QVERIFY(tree.contains(QStringLiteral("  Check - CHECK")));
    QVERIFY(tree.contains(QStringLiteral("(&Z)Abort")));
    // a parent missing or placed later drops its child
    QVERIFY(!tree.contains(QStringLiteral("  Test report - TRPT")));
    // Checked on the joined tree, because TNEW must be absent at any depth.
    QVERIFY(!tree.join(QLatin1Char('|')).contains(QStringLiteral("TNEW")));
    QVERIFY(m_menu->AddUserSecurity->isEnabled());
    QVERIFY(m_menu->ClearTempTables->isEnabled());
}

void tst_mainmenu::dispatch_data()
{
    // Each row names a program, the message dispatch must raise (empty for none), and the
    // comma-joined g_opened it must leave.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("opened");
    QTest::newRow("form") << "TFORM"
                          << ""
                          << "form";
    QTest::newRow("report") << "TRPT"
                            << ""
                            << "report TRPT";
    QTest::newRow("list") << "TLIST"
                          << ""
                          << "list TLIST";
    // Expected to name the class Tfrm_ followed by the program id.
    QTest::newRow("form not built") << "TNOFORM"
                                    << "Class Tfrm_TNOFORM not found"
                                    << "";
    QTest::newRow("unknown program") << "NOSUCH"
                                     << "程序未定义,请与管理员联系!"
                                     << "";
    QTest::newRow("no right") << "TNORIGHT"
                              << "您没有权限使用该模块,请与管理员联系 !"
                              << "";
    // A right on PO must not cover P, even though "PO" starts with "P".
    QTest::newRow("PO does not grant P") << "P"
                                         << "您没有权限使用该模块,请与管理员联系 !"
                                         << "";
}

void tst_mainmenu::dispatch()
{
    QFETCH(QString, program);
    QFETCH(QString, error);
    QFETCH(QString, opened);
    m_menu = make_form<Tfrm_mainmenu>();
    // raised_message runs the call and returns the raised message, empty when nothing was raised.
    QCOMPARE(raised_message([&] { m_menu->dispatch_program(program); }), error);
    QCOMPARE(g_opened.join(QLatin1Char(',')), opened);
    // The status line reports the program as ended even after a refusal.
    QCOMPARE(m_menu->statusText(0), QStringLiteral("程序 ") + program + QStringLiteral(" 已结束."));
    if (error.isEmpty())
        QCOMPARE(rvglobal1().PgmFunkey(), QStringLiteral("NYNNNYNNNNNN"));

    // The same program is dispatched a second time under language E, so the texts come from the
    // English columns.
    m_fx->m1->LanguageID = QStringLiteral("E");
    // an English session reads the English texts
    const QString english = raised_message([&] { m_menu->dispatch_program(program); });
    if (program == QLatin1String("TNORIGHT"))
        QCOMPARE(english, QStringLiteral("User has no Security!"));
    if (program == QLatin1String("NOSUCH"))
        QCOMPARE(english, QStringLiteral("No Program definition, Call Administrator!"));
    // The status text follows the language as well.
    QCOMPARE(m_menu->statusText(0), QStringLiteral("Program ") + program + QStringLiteral(" is completed."));
}

void tst_mainmenu::pictures_dispatchByHintAndRefuseOtherHints()
{
    m_menu = make_form<Tfrm_mainmenu>();
    // A picture button named btn_PO exists, and P_IssueProd is not visible in the clerk's menu.
    QVERIFY(m_menu->picture(QStringLiteral("btn_PO")));
    QVERIFY(!m_menu->P_IssueProd->isVisibleTo(m_menu));
    // The hint "po" lacks the btn_ prefix and is refused with the hint-format message.
    QCOMPARE(raised_message([&] { m_menu->btn_WHQuery_OT3Click(QStringLiteral("po")); }),
             QStringLiteral(
                 "按钮的Hint必须是 BTN_+单元名称\n\r如BTN_LETTER2 单元名:LETTER2,窗体名:frm_letter2 !"));
    // Surrounding blanks and lower case are accepted: " btn_tform " opens TFORM.
    QCOMPARE(raised_message([&] { m_menu->btn_WHQuery_OT3Click(QStringLiteral(" btn_tform ")); }), QString());
    QCOMPARE(g_opened, QStringList{QStringLiteral("form")});

    // a program of report group PGM2 opens the document list with its parameters
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, &closer, [&closer] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<Tfrm_zlst_n *>(w); list && list->isVisible()) {
                g_opened << list->Parameter(QStringLiteral("FORMCAPTION"));
                closer.stop();
                list->close();
            }
        }
    });
    closer.start();
    QCOMPARE(raised_message([&] { m_menu->dispatch_program(QStringLiteral("TNEW")); }), QString());
    // The caption reaches the window with its inner double quotes intact.
    QCOMPARE(g_opened.last(), QStringLiteral("New \"list\""));
}

void tst_mainmenu::captionRule()
{
    // The program id is the text after " - ".
    QCOMPARE(Tfrm_zmainmenu::program_id_of_caption(QStringLiteral("(&Y)关于 - QXABORT")),
             QStringLiteral("QXABORT"));
    // Without that separator, the accelerator ampersand is dropped: "P&O" gives "PO".
    QCOMPARE(Tfrm_zmainmenu::program_id_of_caption(QStringLiteral("P&O")), QStringLiteral("PO"));
}

void tst_mainmenu::parameterDump_bytes()
{
    // Only TLIST and TNEW parameters remain, so the dump's contents are fixed.
    exec(QStringLiteral("delete from RV_PARAMETER where KEY1ID not in ('TLIST', 'TNEW')"));
    const QString path = m_fx->temp.filePath(QStringLiteral("parm.xml"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The file is pre-filled with longer text. The whole-file comparison below then shows the dump
    // replaces the file rather than overwriting its start.
    old.write("an earlier, longer dump that must go away entirely");
    old.close();
    Tfrm_zmainmenu::write_parameter_dump(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every line is quoted and ends in +\r\n, and the last one ends in ;\r\n instead. Programs
    // appear in id order, and TNEW's keys in alphabetical order. Inner double quotes are written
    // as they are.
    const QByteArray expected = "'<PgmParameter>'+\r\n"
                                "'  <TLIST'+\r\n"
                                "'    MASTERTABLE=\"POH\"'+\r\n"
                                "'    />'+\r\n"
                                "'  <TNEW'+\r\n"
                                "'    FORMCAPTION=\"New \"list\"\"'+\r\n"
                                "'    MASTERSELECTCOL=\"*\"'+\r\n"
                                "'    MASTERTABLE=\"POH\"'+\r\n"
                                "'    />'+\r\n"
                                "'</PgmParameter>';\r\n";
    QCOMPARE(f.readAll(), expected);
}

void tst_mainmenu::quit_asksFirst()
{
    m_menu = make_form<Tfrm_mainmenu>();
    m_menu->show();
    m_menu->activateWindow();
    // Waits until the menu is the active window, so the key click below reaches a widget inside
    // it.
    QVERIFY(QTest::qWaitForWindowActive(m_menu));
    // Esc where the focus is asks the same question
    m_boxes->queue_answers({mrNo});
    QWidget *focused = QApplication::focusWidget();
    // Sends Escape to the focused widget when it belongs to the menu, and otherwise to the menu
    // itself.
    QTest::keyClick(focused && focused->window() == m_menu ? focused : static_cast<QWidget *>(m_menu),
                    Qt::Key_Escape);
    // Answering No keeps the menu open and sets no quit request.
    QCOMPARE(m_boxes->last_text(), QStringLiteral("现在退出吗?"));
    QVERIFY(!m_menu->quitRequested());
    QVERIFY(m_menu->isVisible());
    // The answer queue and the last text are reset, so the click below is judged on its own
    // question.
    m_boxes->clear();
    m_boxes->queue_answers({mrNo});
    m_menu->QuitClick();
    QCOMPARE(m_boxes->last_text(), QStringLiteral("现在退出吗?"));
    QVERIFY(!m_menu->quitRequested());
    QVERIFY(m_menu->isVisible());
    // Answering Yes sets the quit request and hides the menu.
    m_boxes->queue_answers({mrYes});
    m_menu->QuitClick();
    QVERIFY(m_menu->quitRequested());
    QVERIFY(!m_menu->isVisible());
}

void tst_mainmenu::listProgram_opensTheGenericList()
{
    // Adds an order and a caption for TLIST. These rows stay for the later tests of this run.
    exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLIST', 'MASTERORDERBY', "
                        "'KEYNO')"));
    exec(QStringLiteral("insert into RV_PARAMETER (KEY1ID, KEY2ID, PVALUE) values ('TLIST', 'FORMCAPTION', "
                        "'Test list')"));
    // Clearing the opener makes dispatch open the real generic list window, a Tfrm_zlst.
    Tfrm_zmainmenu::setListOpener(nullptr);
    m_menu = make_form<Tfrm_mainmenu>();
    QString shownProgram;
    QTimer closer;
    closer.setInterval(20);
    // The list runs modally inside dispatch. The poll reads which program the menu's list
    // component carries, checks that the window shows the shared master list, and closes it.
    connect(&closer, &QTimer::timeout, &closer, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *list = qobject_cast<Tfrm_zlst *>(w); list && list->isVisible()) {
                closer.stop();
                shownProgram = m_menu->listcomp->Pgm.LstFormPgmID;
                QVERIFY(list->ds_master() == zdm_master->cds_MasterList);
                list->close();
            }
        }
    });
    closer.start();
    QCOMPARE(raised_message([&] { m_menu->dispatch_program(QStringLiteral("TLIST")); }), QString());
    QCOMPARE(shownProgram, QStringLiteral("TLIST"));
    // Once the list is closed, the shared master dataset is left inactive.
    QVERIFY(!zdm_master->cds_MasterList->Active());
}

QTEST_MAIN(tst_mainmenu)
#include "tst_mainmenu.moc"
