/*
 * Checks the base screen class through three small subclasses and the shared session object that
 * every screen reads. Each test sets the session alias, port, address and language first, then
 * builds a screen, because a screen decorates its title and status bar only once. Screens built
 * through make_form or the registry are decorated at creation, while a screen constructed directly
 * waits until it is first shown. init resets the session before every test so that a caption set
 * in one test cannot reach the next. Data-driven tests take their rows from the matching _data
 * method through QFETCH.
 */
#include "framework/zform.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/tool_dialogs.h"
#include "framework/ui_language.h"
#include "framework/form_registry.h"
#include "framework/screen_saver.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QStatusBar>
#include <QtTest>

#include <memory>

// A screen of unit "po", as the business modules declare theirs.
class Tfrm_po : public Tfrm_zform
{
    Q_OBJECT
public:
    // The tests expect "PO" as this screen's program id. The design title set here is the text
    // that caption decoration later prefixes and suffixes.
    explicit Tfrm_po(QWidget *parent = nullptr)
        : Tfrm_zform(parent)
    {
        setWindowTitle(QStringLiteral("Simple Process"));
    }
};

// A screen with captions that switch language.
class Tfrm_zcaptions : public Tfrm_zform
{
    Q_OBJECT
public:
    // Registers a Chinese alternative for the title and for the label, so the language tests can
    // switch between each pair. The label is parented to clientArea so that it lives inside the
    // form's content.
    explicit Tfrm_zcaptions(QWidget *parent = nullptr)
        : Tfrm_zform(parent)
    {
        setWindowTitle(QStringLiteral("Image Editing"));
        setChineseCaption(QStringLiteral("图片编辑"));
        label = new QLabel(QStringLiteral("Image ID"), clientArea());
        addChineseCaption(label, QStringLiteral("图片编号"));
    }
    // Public so that tests can read the label's text after a language switch.
    QLabel *label;
};

// A screen whose creation step fails, counting how many of it are alive.
class Tfrm_zfailing : public Tfrm_zform
{
    Q_OBJECT
public:
    // Inline static, so one counter is shared by every instance and every test. The constructor
    // raises it and the destructor lowers it, so a value of 0 after a failed creation shows that
    // the half-built screen was deleted.
    static inline int alive = 0;
    explicit Tfrm_zfailing(QWidget *parent = nullptr)
        : Tfrm_zform(parent)
    {
        ++alive;
    }
    ~Tfrm_zfailing() override { --alive; }

protected:
    // Throws from the creation step so that both the registry and make_form must pass the AppError
    // on to the caller and free the screen.
    void FormCreate() override { throw AppError(QStringLiteral("creation refused")); }
};

namespace {

// Writes all three values on the global session object that every screen reads when it is created.
// An empty QString clears a value, as init does.
void setSession(const QString &alias, const QString &port, const QString &ip)
{
    TRVglobal &g = rvglobal1();
    g.setCompAliasName(alias);
    g.setServerPort(port);
    g.setServerIp(ip);
}

} // namespace

class tst_zform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void statusBarPanels();
    void captionDecoration_data();
    void captionDecoration();
    void formCreatedOnceBeforeShowOrAtShow();
    void registryCreatesByProgramId();
    void formFreedWhenCreationRaises();
    void doubleClickCopiesFormImage();
    void languageEntryHiddenWithoutCaptions();
    void languageMenuSwitchesCaptions();
    void captionsFollowTheSessionLanguage_data();
    void captionsFollowTheSessionLanguage();
    void escAndEnterDoNotCloseOrPress();
    void screenSaver_heldOffWhileAScreenIsActive_data();
    void screenSaver_heldOffWhileAScreenIsActive();
    void calculator_data();
    void calculator();
};

// Runs before each test. The user code ADMIN is what status panel 2 is expected to show.
void tst_zform::init()
{
    setSession(QString(), QString(), QString());
    rvglobal1().setUserCode(QStringLiteral("ADMIN"));
    rvglobal1().setRptDateFormat(QStringLiteral("yyyy/mm/dd"));
}

void tst_zform::statusBarPanels()
{
    std::unique_ptr<Tfrm_po> form(make_form<Tfrm_po>());
    QCOMPARE(form->FormID(), QStringLiteral("PO"));

    // FindDirectChildrenOnly keeps labels nested deeper out of the count. The loop below relies on
    // the four panels coming back in their designed order.
    const QList<QLabel *> panels = form->StatusBar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(panels.size(), 4);
    const QStringList names{"msg", "record counts", "userid", "programid"};
    const QList<int> widths{500, 80, 90, 110};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(panels.at(i)->objectName(), names.at(i));
        QCOMPARE(panels.at(i)->sizeHint().width(), widths.at(i));
    }
    QCOMPARE(form->statusText(0), QString());
    // Panel 1 starts out holding today's date, and panel 3 holds the program id.
    QCOMPARE(form->statusText(1), QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    QCOMPARE(form->statusText(2), QStringLiteral("ADMIN"));
    QCOMPARE(form->statusText(3), QStringLiteral("PO"));

    form->SetStatusText(0, QStringLiteral("Program PO is executing..."));
    QCOMPARE(panels.at(0)->text(), QStringLiteral("Program PO is executing..."));
    // This is the default size of a screen that has not been resized.
    QCOMPARE(form->size(), QSize(800, 547));

    // a text longer than its panel widens the panel instead of being cut; a short one keeps the width
    form->SetStatusText(1, QStringLiteral("Record Count=123456"));
    // Example: "Record Count=123456" needs more than 80 px, so the size hint grows to at least the
    // text's advance. The next step sets "1", which returns the hint to exactly 80, so the
    // widening does not stick.
    QVERIFY(panels.at(1)->sizeHint().width() > 80);
    QVERIFY(panels.at(1)->sizeHint().width()
            >= panels.at(1)->fontMetrics().horizontalAdvance(form->statusText(1)));
    form->SetStatusText(1, QStringLiteral("1"));
    QCOMPARE(panels.at(1)->sizeHint().width(), 80);

    // on a narrow form the message line gives way; the date, user and program keep their text whole
    form->SetStatusText(1, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    form->SetStatusText(2, QStringLiteral("SUPERVISOR"));
    form->show();
    form->resize(420, 300);
    // QTRY is used because the window system may apply the resize after the call returns.
    QTRY_COMPARE(form->width(), 420);
    // Panels 1 to 3 must still fit their whole text at 420 px wide. On failure, the QVERIFY2
    // message shows the width each panel got and its text.
    for (int i = 1; i < 4; ++i)
        QVERIFY2(panels.at(i)->contentsRect().width()
                     >= panels.at(i)->fontMetrics().horizontalAdvance(panels.at(i)->text()),
                 qPrintable(QStringLiteral("%1 px for %2")
                                .arg(panels.at(i)->contentsRect().width())
                                .arg(panels.at(i)->text())));
    // Only the message panel shrinks below its designed 500 px to make room.
    QVERIFY(panels.at(0)->width() < 500);
}

void tst_zform::captionDecoration_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("yellow");

    QTest::newRow("alias, standalone port") << "ABC"
                                            << "8001"
                                            << ""
                                            << "ABC: Simple Process VD " << false;
    QTest::newRow("empty alias keeps the design text") << ""
                                                       << "8001"
                                                       << "localhost"
                                                       << "Simple Process VD " << false;
    QTest::newRow("alias equal to the caption") << "Simple Process"
                                                << "5001"
                                                << ""
                                                << "Simple Process" << false;
    QTest::newRow("remote server") << "ABC"
                                   << "5001"
                                   << "10.1.2.3"
                                   << "ABC: Simple Process  IP: 10.1.2.3 on Network" << false;
    QTest::newRow("local server") << "ABC"
                                  << "5001"
                                  << "localhost"
                                  << "ABC: Simple Process IP: Local PC on Network" << true;
    QTest::newRow("no server address on another port") << "ABC"
                                                       << "5001"
                                                       << ""
                                                       << "ABC: Simple Process" << false;
}

void tst_zform::captionDecoration()
{
    QFETCH(QString, alias);
    QFETCH(QString, port);
    QFETCH(QString, ip);
    QFETCH(QString, caption);
    QFETCH(bool, yellow);
    setSession(alias, port, ip);
    std::unique_ptr<Tfrm_po> form(make_form<Tfrm_po>());
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->OriginalCaption(), QStringLiteral("Simple Process"));
    // Compares as a bool, so every row states whether the status bar background must be exactly
    // yellow.
    QCOMPARE(form->StatusBar->palette().color(QPalette::Window) == QColor(Qt::yellow), yellow);

    // Set once at creation: later changes of the session do not follow.
    setSession(QStringLiteral("XYZ"), QStringLiteral("8001"), QString());
    // Showing the screen must not decorate it again with the changed session values.
    form->show();
    QCOMPARE(form->windowTitle(), caption);
}

// A directly constructed screen keeps its design title and an empty program panel until it is
// shown. A second show must not add a second "ABC: " prefix.
void tst_zform::formCreatedOnceBeforeShowOrAtShow()
{
    setSession(QStringLiteral("ABC"), QString(), QString());
    Tfrm_po plain; // constructed only: decorated when first shown
    QCOMPARE(plain.windowTitle(), QStringLiteral("Simple Process"));
    QCOMPARE(plain.statusText(3), QString());
    plain.show();
    QCOMPARE(plain.windowTitle(), QStringLiteral("ABC: Simple Process"));
    QCOMPARE(plain.statusText(3), QStringLiteral("PO"));
    plain.hide();
    plain.show();
    QCOMPARE(plain.windowTitle(), QStringLiteral("ABC: Simple Process"));
}

void tst_zform::registryCreatesByProgramId()
{
    register_form_class<Tfrm_po>(QStringLiteral("Tfrm_po"));
    // Registered as "Tfrm_po" and found as "TFRM_PO", so the registry's name lookup ignores case.
    QVERIFY(FormRegistry::contains(QStringLiteral("TFRM_PO")));
    // An unknown class name gives a null pointer rather than an exception.
    QVERIFY(!FormRegistry::create(QStringLiteral("Tfrm_nosuchprogram")));

    setSession(QStringLiteral("ABC"), QStringLiteral("8001"), QString());
    std::unique_ptr<QWidget> widget(
        FormRegistry::create(FormRegistry::class_name_for_program(QStringLiteral("PO"))));
    auto *form = qobject_cast<Tfrm_po *>(widget.get());
    QVERIFY(form);
    // A screen made by the registry has already run its creation step, so with port 8001 and no
    // address the title already carries " VD ".
    QVERIFY(form->formCreated());
    QCOMPARE(form->windowTitle(), QStringLiteral("ABC: Simple Process VD "));
}

// Both creation paths must let the AppError from FormCreate escape and must delete the screen. An
// alive count of 0 after each path proves that no instance is left behind.
void tst_zform::formFreedWhenCreationRaises()
{
    register_form_class<Tfrm_zfailing>(QStringLiteral("Tfrm_zfailing"));
    QVERIFY_THROWS_EXCEPTION(AppError, FormRegistry::create(QStringLiteral("Tfrm_zfailing")));
    QCOMPARE(Tfrm_zfailing::alive, 0);
    QVERIFY_THROWS_EXCEPTION(AppError, make_form<Tfrm_zfailing>());
    QCOMPARE(Tfrm_zfailing::alive, 0);
}

void tst_zform::doubleClickCopiesFormImage()
{
    std::unique_ptr<Tfrm_po> form(make_form<Tfrm_po>());
    form->show();
    // Waits for exposure so the screen grab has real content. The clipboard is cleared first so
    // that an old pixmap cannot satisfy the check.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QApplication::clipboard()->clear();
    QTest::mouseDClick(form->StatusBar, Qt::LeftButton);
    QCOMPARE(form->statusText(0), QStringLiteral("Form image is saved to Clipboard."));
    const QPixmap copied = QApplication::clipboard()->pixmap();
    QVERIFY(!copied.isNull());
    // The copied image is measured in device pixels. For example, an 800x547 screen at a ratio of
    // 2 gives 1600x1094.
    QCOMPARE(copied.size(), form->size() * form->devicePixelRatio());
}

// A screen with no Chinese captions hides its language menu entry but keeps the calculator and
// calendar tools.
void tst_zform::languageEntryHiddenWithoutCaptions()
{
    std::unique_ptr<Tfrm_po> form(make_form<Tfrm_po>());
    QVERIFY(!form->LanguageMenu->menuAction()->isVisible());
    QVERIFY(form->Calculator1->isVisible());
    QCOMPARE(form->Calculator1->text(), QStringLiteral("Calculator"));
    QCOMPARE(form->Calendar1->text(), QStringLiteral("Calendar"));
}

void tst_zform::languageMenuSwitchesCaptions()
{
    setSession(QStringLiteral("ABC"), QString(), QString());
    std::unique_ptr<Tfrm_zcaptions> form(make_form<Tfrm_zcaptions>());
    QVERIFY(form->LanguageMenu->menuAction()->isVisible());
    // The menu offers two choices; action 1 is expected to switch to Chinese.
    QCOMPARE(form->LanguageMenu->actions().size(), 2);

    // switchCaptions(false) gives the English texts and keeps the session prefix. OriginalCaption
    // stays the design English title.
    form->switchCaptions(false);
    QCOMPARE(form->label->text(), QStringLiteral("Image ID"));
    QCOMPARE(form->windowTitle(), QStringLiteral("ABC: Image Editing"));
    QCOMPARE(form->OriginalCaption(), QStringLiteral("Image Editing"));

    // Triggering the menu action must swap both the label and the title while keeping the "ABC: "
    // prefix.
    form->LanguageMenu->actions().at(1)->trigger();
    QCOMPARE(form->label->text(), QStringLiteral("图片编号"));
    QCOMPARE(form->windowTitle(), QStringLiteral("ABC: 图片编辑"));
}

// The message column is what text_by_language returns when given the Chinese text first and the
// English text second.
void tst_zform::captionsFollowTheSessionLanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::newRow("C") << "C"
                       << "图片编号"
                       << "图片编辑"
                       << "中文";
    QTest::newRow("E") << "E"
                       << "Image ID"
                       << "Image Editing"
                       << "English";
    // Captions turn Chinese only for "C", messages English only for "E".
    QTest::newRow("other code") << "X"
                                << "Image ID"
                                << "Image Editing"
                                << "中文";
}

// A data module is built on the stack with the row's language code before the screen exists,
// because the screen reads the language at creation. OriginalCaption then equals the translated
// title. No alias is set, so the title has no prefix.
void tst_zform::captionsFollowTheSessionLanguage()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    Tdm_master1 dm;
    dm.LanguageID = code;
    std::unique_ptr<Tfrm_zcaptions> form(make_form<Tfrm_zcaptions>());
    QCOMPARE(form->label->text(), label);
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->OriginalCaption(), caption);
    QCOMPARE(text_by_language(QStringLiteral("中文"), QStringLiteral("English")), message);
}

void tst_zform::escAndEnterDoNotCloseOrPress()
{
    std::unique_ptr<Tfrm_po> form(make_form<Tfrm_po>());
    auto *edit = new QLineEdit(form->clientArea());
    auto *button = new QPushButton(QStringLiteral("Delete"), form->clientArea());
    int pressed = 0;
    // The lambda captures pressed by reference; this is the connection context, so the connection
    // ends with the test object.
    connect(button, &QPushButton::clicked, this, [&] { ++pressed; });
    form->show();
    form->activateWindow();
    // Key clicks go to the focused widget only once the window is active, so the test waits for
    // activation before setting focus.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Escape);
    // Return must not click the button, and Escape must not close the screen.
    QCOMPARE(pressed, 0);
    QVERIFY(form->isVisible());
}

void tst_zform::screenSaver_heldOffWhileAScreenIsActive_data()
{
    // What becomes the active window over an active screen, and whether the screen saver stays held off.
    QTest::addColumn<QString>("window");
    // held is true when the other window is a message box or a file dialog parented to the screen,
    // and false for an unrelated top-level widget.
    QTest::addColumn<bool>("held");
    QTest::newRow("a message box of the program") << "box" << true;
    QTest::newRow("a file dialog of the program") << "file dialog" << true;
    QTest::newRow("a window of the program that is no screen nor dialog") << "widget" << false;
}

void tst_zform::screenSaver_heldOffWhileAScreenIsActive()
{
    QFETCH(QString, window);
    QFETCH(bool, held);
    QStringList calls;
    // Replaces the platform inhibitor with two hooks that log "inhibit" and "release". The scope
    // guard restores the default even when a check fails, so later tests do not log into a dead
    // list.
    set_screen_saver_inhibitor(
        {[&calls] { calls << QStringLiteral("inhibit"); }, [&calls] { calls << QStringLiteral("release"); }});
    const auto back = qScopeGuard([] { set_screen_saver_inhibitor({}); });
    hold_off_screen_saver_while_screens_active();
    // Starting to follow must call nothing while no screen is active.
    QCOMPARE(calls, QStringList());

    auto form = std::unique_ptr<Tfrm_po>(make_form<Tfrm_po>());
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // QTRY is used because the follower reacts only after the activation events have been
    // processed.
    QTRY_COMPARE(calls, QStringList{QStringLiteral("inhibit")});

    std::unique_ptr<QWidget> other;
    // The message box and the file dialog are parented to the screen; the plain widget has no
    // parent and is a separate top-level window.
    if (window == QLatin1String("box"))
        other = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("信息"),
                                              QStringLiteral("删除操作成功 !"), QMessageBox::Yes, form.get());
    else if (window == QLatin1String("file dialog"))
        other = std::make_unique<QFileDialog>(form.get(), QStringLiteral("导出"));
    else
        other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(other.get()));
    if (held) {
        // the change has settled (the follower looks once the events of the change are through)
        QCoreApplication::processEvents();
        // A plain check after one round of events is used, because with QTRY a wrong "release"
        // could arrive after the comparison had already passed.
        QCOMPARE(calls, QStringList{QStringLiteral("inhibit")});
    } else {
        QTRY_COMPARE(calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release")}));
    }

    // back to the screen: held (again; this platform passes through no active window meanwhile, where an X
    // session's hands the activation over)
    other.reset();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_COMPARE(calls.last(), QStringLiteral("inhibit"));
    // the screen closes
    form.reset();
    // Destroying the active screen must end with a release.
    QTRY_COMPARE(calls.last(), QStringLiteral("release"));
}

// Worked rows: 1, 2 builds 12, and 12+3 gives 15. In the chain row, 2*3 gives 6 and then 6-1 gives
// 5. ".", "5" builds 0.5, and 0.5/4 gives 0.125. Dividing by 0 shows "Error". C drops the pending
// 9+, so 4= shows 4.
void tst_zform::calculator_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("display");
    QTest::newRow("sum") << QStringList{"1", "2", "+", "3", "="} << "15";
    QTest::newRow("chain") << QStringList{"2", "*", "3", "-", "1", "="} << "5";
    QTest::newRow("decimals") << QStringList{".", "5", "/", "4", "="} << "0.125";
    QTest::newRow("divide by zero") << QStringList{"1", "/", "0", "="} << "Error";
    QTest::newRow("clear") << QStringList{"9", "+", "C", "4", "="} << "4";
}

void tst_zform::calculator()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, display);
    TCalculatorDialog calc;
    for (const QString &key : keys)
        calc.press(key);
    QCOMPARE(calc.display(), display);
}

QTEST_MAIN(tst_zform)
#include "tst_zform.moc"
