// Esc and Enter on the screens that only show or look something up, and on the maintenance dialogs: Esc
// leaves them, Enter confirms what the screen is for (the stock query runs, a notice or the about box
// closes), whichever control has the focus, the same on every screen of one kind.

#include "edit_host_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/zdtlmas.h"
#include "framework/zlst_n.h"
#include "modules/all/all_forms.h"
#include "modules/stock/whquery.h"
#include "modules/stock/whwarning.h"
#include "shell/qxabort.h"
#include "shell/zbakdata.h"
#include "shell/zpass.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <functional>

// One data-driven case: keys_data gives each row a screen kind, a key and the outcome expected,
// and keys opens that kind, presses the key once and checks the outcome.
class tst_screen_keys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void keys_data();
    void keys();

private:
    // One session shared by all rows. It is started in initTestCase and stopped in
    // cleanupTestCase, and its boxes record the message boxes the screens show.
    ScreenSession m_s;
};

void tst_screen_keys::initTestCase()
{
    // The session is started before the form registrations. If it fails, the failed initTestCase
    // stops every row from running.
    QVERIFY(m_s.start());
    register_framework_forms();
    register_login_forms();
    register_modules_forms();
}

void tst_screen_keys::cleanupTestCase()
{
    m_s.stop<Tfrm_zform>();
}

namespace {

// A screen of one kind, shown and active, with the control a clerk would be in focused.
QWidget *open_kind(const QString &kind)
{
    // An unknown kind leaves w null, so open_kind returns nullptr and the QVERIFY(screen) in keys
    // fails that row.
    QWidget *w = nullptr;
    QWidget *focus = nullptr;
    if (kind == QLatin1String("about box")) {
        // The about box gets no focus control, so its key goes to whatever holds the focus, or to
        // the window itself.
        w = make_form<Tfrm_qxabort>();
    } else if (kind == QLatin1String("stock query")) {
        auto *f = make_form<Tfrm_whquery>();
        focus = f->EditItemNo;
        w = f;
    } else if (kind == QLatin1String("stock warning")) {
        auto *f = make_form<Tfrm_whwarning>();
        focus = f->Grid_Master;
        w = f;
    } else if (kind == QLatin1String("backup screen")) {
        auto *f = make_form<Tfrm_zbakdata>();
        focus = f->Password;
        w = f;
    } else if (kind == QLatin1String("document list")) {
        auto *f = make_form<Tfrm_zlst_n>();
        // The list is set up for program PO before it is shown. Its Esc row expects a confirmation
        // box before the screen closes.
        f->ProgramID = QStringLiteral("PO");
        f->LoadNewListParameters();
        f->UpdateNewListButtons();
        w = f;
    }
    if (!w)
        return nullptr;
    w->show();
    w->activateWindow();
    // A window that does not become active only draws a warning. The row goes on, and a key that
    // lands elsewhere shows up as a failed check later.
    if (!QTest::qWaitForWindowActive(w))
        qWarning("%s not active", qPrintable(kind));
    if (focus) {
        focus->setFocus();
        // qWaitFor polls until the control has the focus or its default wait of five seconds ends.
        if (!QTest::qWaitFor([focus] { return focus->hasFocus(); }))
            qWarning("%s: the control did not take the focus", qPrintable(kind));
    }
    return w;
}

} // namespace

void tst_screen_keys::keys_data()
{
    QTest::addColumn<QString>("kind");
    // Stored as an int and cast back to Qt::Key in keys.
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("outcome"); // "closed", "asked and closed", "queried"
    QTest::newRow("about box, Esc") << "about box" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("about box, Enter") << "about box" << int(Qt::Key_Return) << "closed";
    QTest::newRow("stock query, Esc") << "stock query" << int(Qt::Key_Escape) << "closed";
    QTest::newRow("stock query, Enter in the item") << "stock query" << int(Qt::Key_Return) << "queried";
    QTest::newRow("stock warning, Esc") << "stock warning" << int(Qt::Key_Escape) << "closed";
    // Qt::Key_Enter is the keypad key, where the other Enter rows use Key_Return, so both Enter
    // keys are pressed somewhere in the table.
    QTest::newRow("stock warning, Enter") << "stock warning" << int(Qt::Key_Enter) << "closed";
    QTest::newRow("document list, Esc") << "document list" << int(Qt::Key_Escape) << "asked and closed";
    QTest::newRow("backup screen, Esc in the password") << "backup screen" << int(Qt::Key_Escape) << "closed";
}

void tst_screen_keys::keys()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(QString, outcome);
    // Cleared so that the confirmation check and errors_shown see only the boxes of this row.
    m_s.boxes->clear();
    // A QPointer turns null if closing the screen deletes it. The checks below therefore accept a
    // deleted screen as well as a hidden one.
    QPointer<QWidget> screen = open_kind(kind);
    QVERIFY(screen);
    // The key goes where a clerk's key would, to the focused control, and falls back to the screen
    // when nothing has the focus.
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
    QTest::keyClick(target, Qt::Key(key));
    if (outcome == QLatin1String("queried")) {
        auto *query = qobject_cast<Tfrm_whquery *>(screen.data());
        // A query that ran leaves the stock dataset active and the print button enabled, and the
        // screen stays open.
        QVERIFY(query->ds_WHH->Active());
        QVERIFY(query->btn_PrintRpt->isEnabled());
        QVERIFY(screen->isVisible());
    } else {
        // The check is retried until it holds or the default timeout ends, since closing may
        // happen after the key event returns.
        QTRY_VERIFY2(!screen || !screen->isVisible(), qPrintable(kind + QStringLiteral(" stayed open")));
        // The row counts as asked only when the first recorded box is a confirmation. Only the
        // "asked and closed" row may have one.
        const bool asked = !m_s.boxes->shown().isEmpty() && m_s.boxes->shown().first().kind == mkConfirmation;
        QCOMPARE(asked, outcome == QLatin1String("asked and closed"));
    }
    // Whatever the outcome, no row may show an error box.
    QCOMPARE(errors_shown(*m_s.boxes), QStringList());
    // When the screen has already been deleted, data() is null and the delete does nothing.
    delete screen.data();
}

QTEST_MAIN(tst_screen_keys)
#include "tst_screen_keys.moc"
