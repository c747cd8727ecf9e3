/*
 * Exercises the simple document dialog through a test screen written like a business screen, and
 * through a watched screen template built on two bases. Most tests open a test screen with
 * openShown, drive it with simulated keys and clicks, and read the counters it keeps: saves, line
 * commands, and the prepared mode and key. A MessageBoxAnswerer scripts the answers to each
 * confirmation box and records its text, so a test checks both the question asked and what
 * followed. The watched-screen test uses two globals to count slots that reach a screen after its
 * destructor has started.
 */
#include "framework/zsimple.h"

#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/form_registry.h"
#include "framework/zdtlmas.h"

#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// A document screen as the business modules write them: one edit, a save that stores a key for a new
// record, view mode without Save, F2 mapped to a line command.
class Tfrm_testdoc : public Tfrm_zsimple
{
    Q_OBJECT
public:
    // The edit sits in clientArea. storedText changes only when editingFinished fires, so
    // textAtSave shows whether pending text reached the field before the save ran.
    explicit Tfrm_testdoc(QWidget *parent = nullptr)
        : Tfrm_zsimple(parent)
    {
        auto *layout = new QVBoxLayout(clientArea());
        edit = new QLineEdit(clientArea());
        edit->setObjectName(QStringLiteral("edit"));
        layout->addWidget(edit);
        connect(edit, &QLineEdit::editingFinished, this, [this] { storedText = edit->text(); });
    }

    // Records the mode and key it saw so openModes can check that preparation ran with them. View
    // mode turns the OK button off through SetEnableOKBtn, which hides it rather than disabling
    // it, and makes the edit read-only.
    void Prepare_screen() override
    {
        preparedMode = OpenMode;
        preparedKey = KeyNo;
        SetEnableOKBtn(OpenMode != omView);
        edit->setReadOnly(OpenMode == omView);
    }

    // The base save runs first, and storedText is copied only after it. Only new and copy modes
    // replace KeyNo with the fixed key; edit and view keep the key they were given. accept() then
    // ends a modal run with Accepted.
    void btn_okClick() override
    {
        Tfrm_zsimple::btn_okClick();
        textAtSave = storedText;
        if (OpenMode == omNew || OpenMode == omCopy)
            KeyNo = QStringLiteral("60000000000123");
        ++saves;
        accept();
    }

    // F2 is counted and set to 0. Every other key, F3 included, is left as it came, which
    // functionKeysReachTheHook relies on.
    void FunctionKeyDown(int &key) override
    {
        if (key == Qt::Key_F2) {
            ++lineCommands;
            key = 0;
        }
    }

    QLineEdit *edit;
    QString storedText;
    QString textAtSave;
    // Stays -1 until Prepare_screen runs, so a check cannot pass by accident on mode 0, which is
    // the default OpenMode.
    int preparedMode = -1;
    QString preparedKey;
    int saves = 0;
    int lineCommands = 0;
};

namespace {

// A screen as the product screens wire their editors: a slot of the screen's own part (a member and a
// lambda) on the edit's editingFinished. What runs after that part is gone is counted.
bool g_screenPartGone = false;
// Counts slot calls that arrive after g_screenPartGone is set. The test resets both globals at the
// start of each row.
int g_slotsOnGonePart = 0;

// A template, so the same wiring can be checked on both the base form and the record form.
template <class Base>
class WatchedScreen : public Base
{
public:
    // Both edits end up as children of a box owned by the screen. Two connections, a member slot
    // and a lambda, each with the screen as context, make one editingFinished add 2 to finished.
    WatchedScreen()
        : Base(nullptr)
    {
        auto *layout = new QVBoxLayout;
        edit = new QLineEdit;
        other = new QLineEdit;
        layout->addWidget(edit);
        layout->addWidget(other);
        auto *box = new QWidget(this);
        box->setLayout(layout);
        QObject::connect(edit, &QLineEdit::editingFinished, this, &WatchedScreen::editDone);
        QObject::connect(edit, &QLineEdit::editingFinished, this, [this] { editDone(); });
    }
    // The derived destructor runs before the base one, so the flag is set while the base part and
    // its child edits still exist. Any editingFinished raised during the base teardown would then
    // land in g_slotsOnGonePart.
    ~WatchedScreen() override { g_screenPartGone = true; }

    void editDone()
    {
        if (g_screenPartGone)
            ++g_slotsOnGonePart;
        else
            ++finished;
    }

    QLineEdit *edit;
    QLineEdit *other;
    int finished = 0;
};

// Sends the key to the focused widget, falling back to the dialog, as a real key press would go.
void pressKey(Tfrm_zsimple *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
    QTest::keyClick(target, key, modifiers);
}

// Opens a test screen in the default mode, prepared, shown and with focus in the edit. If the
// window never becomes active it only warns, and later checks report the failure.
std::unique_ptr<Tfrm_testdoc> openShown()
{
    std::unique_ptr<Tfrm_testdoc> dialog(make_form<Tfrm_testdoc>());
    dialog->Prepare_screen();
    dialog->show();
    dialog->activateWindow();
    dialog->edit->setFocus();
    if (!QTest::qWaitForWindowActive(dialog.get()))
        qWarning("dialog not active");
    return dialog;
}

} // namespace

class tst_zsimple : public QObject
{
    Q_OBJECT

private slots:
    void designedParts();
    void openModes_data();
    void openModes();
    void escAsksBeforeClosing();
    void ctrlEnterFollowsEnabledNotVisible();
    void enterOnAFocusedButton_pressesIt_data();
    void enterOnAFocusedButton_pressesIt();
    void noToSaveStopsSilently();
    void functionKeysReachTheHook();
    void shownWithoutWaitingFreesItselfOnClose();
    void deletedWhileShown_runsNoSlotOfItsGonePart_data();
    void deletedWhileShown_runsNoSlotOfItsGonePart();
};

void tst_zsimple::deletedWhileShown_runsNoSlotOfItsGonePart_data()
{
    QTest::addColumn<bool>("recordForm");
    QTest::newRow("a screen on the base form") << false;
    QTest::newRow("a record form of the edit host") << true;
}

void tst_zsimple::deletedWhileShown_runsNoSlotOfItsGonePart()
{
    QFETCH(bool, recordForm);
    g_screenPartGone = false;
    g_slotsOnGonePart = 0;
    // A generic lambda, so one body serves both screen types.
    const auto run = [](auto *screen) {
        screen->show();
        screen->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(screen));
        // the wiring works while the screen lives: leaving the edit runs both slots
        screen->edit->setFocus();
        QTest::keyClicks(screen->edit, QStringLiteral("typed"));
        screen->other->setFocus();
        // QTRY because the focus change that ends editing is processed through events.
        QTRY_COMPARE(screen->finished, 2);
        // deleted while shown with the focus in the edit, as a caller's clean-up does
        screen->edit->setFocus();
        QTest::keyClicks(screen->edit, QStringLiteral(" more"));
        QTRY_VERIFY(screen->edit->hasFocus());
        // The edit holds focus with unfinished text, so teardown may raise editingFinished. A
        // nonzero count means a slot ran on the destroyed part.
        delete screen;
        QVERIFY(g_screenPartGone);
        QCOMPARE(g_slotsOnGonePart, 0);
    };
    // The record form is created with new directly, and the base-form screen through make_form.
    if (recordForm)
        run(new WatchedScreen<Tfrm_zdtlmas>);
    else
        run(make_form<WatchedScreen<Tfrm_zsimple>>());
}

void tst_zsimple::designedParts()
{
    // Clears these two global settings before building the form, so the title comparison below
    // does not depend on values left by other code.
    rvglobal1().setCompAliasName(QString());
    rvglobal1().setServerPort(QString());
    std::unique_ptr<Tfrm_zsimple> dialog(make_form<Tfrm_zsimple>());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Simple Process"));
    QCOMPARE(dialog->FormID(), QStringLiteral("ZSIMPLE"));
    QCOMPARE(dialog->btn_ok->text(), QStringLiteral("保存"));
    QCOMPARE(dialog->btn_ok->toolTip(), QStringLiteral("保存并退出 (Accept)"));
    QCOMPARE(dialog->btn_exit->text(), QStringLiteral("退出"));
    QCOMPARE(dialog->btn_exit->toolTip(), QStringLiteral("退出 (Exit)"));
    QCOMPARE(dialog->Panel_toolbar->height(), 34);
    QVERIFY(dialog->EnableOKBtn());
    QCOMPARE(dialog->OpenMode, 0);
    QVERIFY(dialog->KeyNo.isEmpty());
}

// Modes 0 to 3 are new, edit, view and copy. Only view hides Save. New and copy come back with the
// fixed key; edit and view keep their input key.
void tst_zsimple::openModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("keyIn");
    QTest::addColumn<bool>("okShown");
    QTest::addColumn<QString>("keyOut");
    QTest::newRow("new") << 0 << "" << true << "60000000000123";
    QTest::newRow("edit") << 1 << "60000000000042" << true << "60000000000042";
    QTest::newRow("view") << 2 << "60000000000042" << false << "60000000000042";
    QTest::newRow("copy") << 3 << "60000000000042" << true << "60000000000123";
}

void tst_zsimple::openModes()
{
    QFETCH(int, mode);
    QFETCH(QString, keyIn);
    QFETCH(bool, okShown);
    QFETCH(QString, keyOut);
    // Every box is answered Yes, so the save confirmation lets the save go on.
    MessageBoxAnswerer answers(mrYes);

    // The caller's protocol: create, set mode and key, prepare, run modally, read the key, delete.
    QPointer<Tfrm_testdoc> dialog = make_form<Tfrm_testdoc>();
    // The QPointer and guard delete the dialog only if it still exists. The QVERIFY2 after exec
    // checks that the modal run did not free it.
    auto cleanup = qScopeGuard([&] { delete dialog; });
    dialog->OpenMode = mode;
    dialog->KeyNo = keyIn;
    dialog->Prepare_screen();
    QCOMPARE(dialog->preparedMode, mode);
    QCOMPARE(dialog->preparedKey, keyIn);

    bool shownAsExpected = false;
    // A zero-delay timer fires once exec's event loop is running, so the typing and Ctrl+Enter
    // happen inside the modal run.
    QTimer::singleShot(0, dialog, [&] {
        dialog->activateWindow();
        if (!QTest::qWaitForWindowActive(dialog))
            qWarning("dialog not active");
        shownAsExpected = dialog->btn_ok->isVisible() == okShown;
        dialog->edit->setFocus();
        // In view mode the edit is read-only, so nothing is typed and textAtSave is expected to
        // stay empty.
        if (mode != Tfrm_zsimple::omView)
            QTest::keyClicks(dialog->edit, QStringLiteral("typed"));
        // Ctrl+Enter saves also in view mode: the button is hidden there, not disabled.
        pressKey(dialog, Qt::Key_Return, Qt::ControlModifier);
    });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QVERIFY2(dialog, "a modal run must hand the dialog back to its caller");
    QVERIFY(shownAsExpected);
    QCOMPARE(dialog->saves, 1);
    QCOMPARE(dialog->KeyNo, keyOut);
    QCOMPARE(answers.last_text(), QStringLiteral("你确定要保存并退出吗?"));
    // The pending text of the focused edit reached its field before the save went on.
    QCOMPARE(dialog->textAtSave, mode == Tfrm_zsimple::omView ? QString() : QStringLiteral("typed"));
}

// Answering No leaves the dialog open with its text. Answering Yes closes it. No save happens in
// either case.
void tst_zsimple::escAsksBeforeClosing()
{
    MessageBoxAnswerer answers;
    auto dialog = openShown();
    QTest::keyClicks(dialog->edit, QStringLiteral("half"));

    answers.queue_answers({mrNo});
    pressKey(dialog.get(), Qt::Key_Escape);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.last_text(), QStringLiteral("你确定要现在关闭吗 ?"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->edit->text(), QStringLiteral("half"));
    QCOMPARE(dialog->saves, 0);

    answers.queue_answers({mrYes});
    pressKey(dialog.get(), Qt::Key_Escape);
    QCOMPARE(answers.shown().size(), 2);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->saves, 0);
}

// A disabled Save blocks Ctrl+Enter with no box. A Save hidden by SetEnableOKBtn(false) but still
// enabled asks the question, with the keypad Enter as well as Return.
void tst_zsimple::ctrlEnterFollowsEnabledNotVisible()
{
    MessageBoxAnswerer answers(mrNo);
    auto dialog = openShown();

    dialog->btn_ok->setEnabled(false);
    pressKey(dialog.get(), Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(answers.shown().isEmpty());

    dialog->btn_ok->setEnabled(true);
    dialog->SetEnableOKBtn(false);
    QVERIFY(!dialog->EnableOKBtn());
    QVERIFY(dialog->btn_ok->isHidden());
    pressKey(dialog.get(), Qt::Key_Enter, Qt::ControlModifier);
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.last_text(), QStringLiteral("你确定要保存并退出吗?"));

    // Enter alone is no save.
    pressKey(dialog.get(), Qt::Key_Return);
    QCOMPARE(answers.shown().size(), 1);
}

// An empty asked value means no box may appear, as for Enter in the edit.
void tst_zsimple::enterOnAFocusedButton_pressesIt_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("asked"); // the question the press asks, empty for none
    QTest::newRow("保存, Enter") << "btn_ok" << int(Qt::Key_Return) << "你确定要保存并退出吗?";
    QTest::newRow("保存, the keypad's Enter") << "btn_ok" << int(Qt::Key_Enter) << "你确定要保存并退出吗?";
    QTest::newRow("退出, Enter") << "btn_exit" << int(Qt::Key_Return) << "你确定要现在关闭吗 ?";
    QTest::newRow("保存, Space as ever") << "btn_ok" << int(Qt::Key_Space) << "你确定要保存并退出吗?";
    QTest::newRow("the edit: Enter presses nothing") << "edit" << int(Qt::Key_Return) << "";
}

void tst_zsimple::enterOnAFocusedButton_pressesIt()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(QString, asked);
    MessageBoxAnswerer answers(mrNo);
    auto dialog = openShown();
    auto *control = dialog->findChild<QWidget *>(focused);
    QVERIFY(control);
    control->setFocus();
    // Focus changes are asynchronous, so the test waits until the control really has focus.
    QTRY_VERIFY(control->hasFocus());
    pressKey(dialog.get(), Qt::Key(key));
    QCOMPARE(answers.shown().size(), asked.isEmpty() ? 0 : 1);
    if (!asked.isEmpty())
        QCOMPARE(answers.last_text(), asked);
    // answered No: the dialog stays, nothing saved
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->saves, 0);
}

// A No to the save question must produce exactly one box, of confirmation kind, with no save and
// the dialog still shown.
void tst_zsimple::noToSaveStopsSilently()
{
    MessageBoxAnswerer answers(mrNo);
    auto dialog = openShown();
    QTest::mouseClick(dialog->btn_ok, Qt::LeftButton);
    QCOMPARE(answers.shown().size(), 1); // the question only, no error box after it
    QCOMPARE(answers.shown().first().kind, mkConfirmation);
    QCOMPARE(dialog->saves, 0);
    QVERIFY(dialog->isVisible());

    // The exit question is answered No as well, so the dialog stays.
    QTest::mouseClick(dialog->btn_exit, Qt::LeftButton);
    QCOMPARE(answers.last_text(), QStringLiteral("你确定要现在关闭吗 ?"));
    QVERIFY(dialog->isVisible());
}

// Only F2 is counted and no box appears. A plain letter then still reaches the edit, typed as
// lower case.
void tst_zsimple::functionKeysReachTheHook()
{
    MessageBoxAnswerer answers;
    auto dialog = openShown();
    pressKey(dialog.get(), Qt::Key_F2);
    pressKey(dialog.get(), Qt::Key_F3);
    QCOMPARE(dialog->lineCommands, 1);
    QVERIFY(answers.shown().isEmpty());
    // A key the form does not use goes on to the focused control.
    pressKey(dialog.get(), Qt::Key_A);
    QCOMPARE(dialog->edit->text(), QStringLiteral("a"));
}

// Shown without exec and closed with a Yes to the exit question. QTRY keeps processing events
// until the QPointer clears, which proves the form deleted itself.
void tst_zsimple::shownWithoutWaitingFreesItselfOnClose()
{
    MessageBoxAnswerer answers(mrYes);
    QPointer<Tfrm_testdoc> dialog = make_form<Tfrm_testdoc>();
    dialog->show();
    QTest::mouseClick(dialog->btn_exit, Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(tst_zsimple)
#include "tst_zsimple.moc"
