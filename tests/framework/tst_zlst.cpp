/*
 * Checks the process-dialog and selection-dialog bases, both directly and through two test
 * subclasses. Because open_process_form creates the process dialog through the registry, the test
 * steers it through the global script, and shownCount records how often it appeared. The subclass
 * presses OK or Exit by itself on the next event-loop turn after showing, so modal runs finish
 * without a user. MessageBoxAnswerer supplies the answers to the confirmation questions, and init
 * resets the script and the counter before every test.
 */
#include "framework/zlst2.h"
#include "framework/zlst3.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"

#include <QShowEvent>
#include <QtTest>

namespace {

// How the process dialogs of the tests behave, set before open_process_form creates them.
struct ProcessScript
{
    bool showWithoutKey = false; // SetupForm hides the dialog when no key value was given
    // Used only when SetupForm hides the dialog; it then marks the dialog processed without ever
    // showing it.
    bool processWithoutShow = false;
    QString newKey;       // the key a processing leaves for the list
    bool answerOk = true; // the user presses OK (else Esc) once the dialog shows
};
// Global because the registry, not the test, constructs the dialog, so its behaviour cannot be
// passed in as arguments.
ProcessScript script;
int shownCount = 0;

class Tfrm_zdocsum : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_zdocsum(QWidget *parent = nullptr)
        : Tfrm_zlst3(parent)
    {}

    void SetupForm() override
    {
        // With no key, the dialog hides itself unless told to show. Only then may it mark itself
        // processed up front, which open_process_form reports as a refresh.
        if (KeyValue.isEmpty() && !script.showWithoutKey) {
            ShowFlag = QStringLiteral("N");
            if (script.processWithoutShow)
                ProcessedFlag = QStringLiteral("Y");
        }
    }
    // Counts each processing and may replace KeyValue before the base runs. This is how the key
    // handed back to the caller changes, for example from 2026 to 2027.
    void Process_detail() override
    {
        ++processed;
        if (!script.newKey.isEmpty())
            KeyValue = script.newKey;
        Tfrm_zlst3::Process_detail();
    }
    int processed = 0;

protected:
    void showEvent(QShowEvent *event) override
    {
        Tfrm_zlst3::showEvent(event);
        ++shownCount;
        // Queued with a zero delay so that the click lands once the dialog's own loop is running,
        // not inside the show.
        QTimer::singleShot(0, this, [this] {
            if (script.answerOk)
                btn_ok->click();
            else
                btn_exit->click();
        });
    }
};

class Tfrm_zmsgfilter : public Tfrm_zlst2
{
    Q_OBJECT
public:
    explicit Tfrm_zmsgfilter(QWidget *parent = nullptr)
        : Tfrm_zlst2(parent)
    {}
    QString user = QStringLiteral("ADMIN");

protected:
    void Build_Filter(QString &OrderBy, QString &Filter) override
    {
        OrderBy = QStringLiteral("MSGDATE desc");
        // The user name is wrapped in single quotes, so the default ADMIN yields OWNER='ADMIN'.
        Filter = QStringLiteral("OWNER='") + user + QLatin1Char('\'');
    }
};

} // namespace

class tst_zlst : public QObject
{
    Q_OBJECT

private slots:
    // Registered once for the whole suite, so that the lowercase program name "zdocsum" used below
    // can find Tfrm_zdocsum.
    void initTestCase() { register_form_class<Tfrm_zdocsum>(QStringLiteral("Tfrm_zdocsum")); }
    void init()
    {
        script = ProcessScript();
        shownCount = 0;
    }
    void designedState();
    void processDialogOk();
    void processDialogRun_data();
    void processDialogRun();
    void processDialogUnknownProgram();
    void selectionDialogBuildsFilter();
    void noToOkLeavesDialogsOpenAndUnprocessed();
};

void tst_zlst::designedState()
{
    std::unique_ptr<Tfrm_zlst3> process(make_form<Tfrm_zlst3>());
    QCOMPARE(process->windowTitle(), QStringLiteral("Process Screen"));
    QCOMPARE(process->ProcessedFlag, QStringLiteral("N"));
    QCOMPARE(process->ShowFlag, QStringLiteral("Y"));
    // The bases show their own program ids, and a subclass shows the id taken from its own class,
    // ZMSGFILTER.
    QCOMPARE(process->statusText(Tfrm_zform::PanelProgramId), QStringLiteral("ZLST3"));
    QVERIFY(process->btn_ok->isVisibleTo(process.get()) && process->btn_exit->isVisibleTo(process.get()));
    std::unique_ptr<Tfrm_zlst2> selection(make_form<Tfrm_zlst2>());
    QCOMPARE(selection->windowTitle(), QStringLiteral("Selection Screen"));
    QVERIFY(selection->ResultOrderBy.isEmpty() && selection->ResultFilter.isEmpty());
    std::unique_ptr<Tfrm_zmsgfilter> derived(make_form<Tfrm_zmsgfilter>());
    QCOMPARE(derived->statusText(Tfrm_zform::PanelProgramId), QStringLiteral("ZMSGFILTER"));
}

void tst_zlst::processDialogOk()
{
    // Every confirmation is answered Yes, so OK saves, accepts and hides the dialog.
    MessageBoxAnswerer answers(mrYes);
    std::unique_ptr<Tfrm_zlst3> dialog(make_form<Tfrm_zlst3>());
    dialog->show();
    dialog->btn_okClick();
    QCOMPARE(answers.last_text(), QStringLiteral("你确定要保存并退出吗?"));
    QCOMPARE(dialog->ProcessedFlag, QStringLiteral("Y"));
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(!dialog->isVisible());
}

void tst_zlst::processDialogRun_data()
{
    QTest::addColumn<QString>("keyIn");
    QTest::addColumn<bool>("processWithoutShow");
    QTest::addColumn<bool>("answerOk");
    QTest::addColumn<QString>("newKey");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("refresh");
    QTest::addColumn<QString>("keyOut");
    // Worked rows: with no key the dialog never shows, and the result is a refresh only if setup
    // marked it processed. With key 2026, OK shows the dialog once and refreshes, keeping 2026 or
    // returning 2027. Exit shows the dialog but reports no refresh.
    QTest::newRow("no key: never shown, no refresh") << "" << false << true << "" << 0 << false << "";
    QTest::newRow("no key, processed in setup") << "" << true << true << "" << 0 << true << "";
    QTest::newRow("key, OK") << "2026" << false << true << "" << 1 << true << "2026";
    QTest::newRow("key, OK moves the key") << "2026" << false << true << "2027" << 1 << true << "2027";
    QTest::newRow("key, Exit") << "2026" << false << false << "" << 1 << false << "2026";
}

void tst_zlst::processDialogRun()
{
    QFETCH(QString, keyIn);
    QFETCH(bool, processWithoutShow);
    QFETCH(bool, answerOk);
    QFETCH(QString, newKey);
    QFETCH(int, shown);
    QFETCH(bool, refresh);
    QFETCH(QString, keyOut);
    MessageBoxAnswerer answers(mrYes);
    script.processWithoutShow = processWithoutShow;
    script.answerOk = answerOk;
    script.newKey = newKey;

    QString key = keyIn;
    // The return value is the refresh flag, and key is updated in place.
    QCOMPARE(open_process_form(QStringLiteral("zdocsum"), key), refresh);
    QCOMPARE(shownCount, shown);
    QCOMPARE(key, keyOut);
}

void tst_zlst::processDialogUnknownProgram()
{
    QString key = QStringLiteral("1");
    try {
        open_process_form(QStringLiteral("NOSUCHPGM"), key);
        QFAIL("an unknown program opened");
    } catch (const AppError &e) {
        // The error names the class built from "Tfrm_" plus the program name exactly as passed.
        QCOMPARE(e.message(), QStringLiteral("Class Tfrm_NOSUCHPGM not found"));
    }
}

void tst_zlst::selectionDialogBuildsFilter()
{
    MessageBoxAnswerer answers(mrYes);
    std::unique_ptr<Tfrm_zmsgfilter> dialog(make_form<Tfrm_zmsgfilter>());
    // The click is queued so that it runs inside exec's modal loop. Build_Filter then fills the
    // two result strings.
    QTimer::singleShot(0, dialog.get(), [&] { dialog->btn_ok->click(); });
    QCOMPARE(dialog->exec(), int(QDialog::Accepted));
    QCOMPARE(dialog->ResultOrderBy, QStringLiteral("MSGDATE desc"));
    QCOMPARE(dialog->ResultFilter, QStringLiteral("OWNER='ADMIN'"));
}

void tst_zlst::noToOkLeavesDialogsOpenAndUnprocessed()
{
    // Answers No, so neither OK may process or close its dialog.
    MessageBoxAnswerer answers(mrNo);
    std::unique_ptr<Tfrm_zdocsum> process(make_form<Tfrm_zdocsum>());
    process->show(); // the test class presses OK once it shows
    // Lets the OK click queued by the test subclass run.
    QTest::qWait(0);
    // OK asked the confirmation, which said No.
    QCOMPARE(process->processed, 0);
    QCOMPARE(process->ProcessedFlag, QStringLiteral("N"));
    QVERIFY(process->isVisible());

    std::unique_ptr<Tfrm_zmsgfilter> selection(make_form<Tfrm_zmsgfilter>());
    selection->show();
    selection->btn_ok->click();
    QVERIFY(selection->isVisible());
    QVERIFY(selection->ResultFilter.isEmpty());
    // One confirmation was asked per dialog.
    QCOMPARE(answers.shown().size(), 2);
}

QTEST_MAIN(tst_zlst)
#include "tst_zlst.moc"
