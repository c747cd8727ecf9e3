#pragma once

// Driving a screen offscreen against the embedded server as the clerk does: the session (server, data
// modules, a message-box answerer), typing into controls, clicking, keys, and reading a value back.

#include "dataaccess/data_module_fixture.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/form_registry.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class Tfrm_zdocument;

// The test's session: the data modules on a private database with their server, and the answerer that
// takes every message box. start() returns false when the server did not come up.
struct ScreenSession
{
    static QString allRights() { return QStringLiteral("YYYYYYYYYYYY"); }

    // rights: the function keys of the program under test; empty leaves them as the session has them.
    bool start(const QString &rights = allRights())
    {
        fx = std::make_unique<DataModuleFixture>();
        if (!fx->ready())
            return false;
        boxes = std::make_unique<MessageBoxAnswerer>(mrYes);
        if (!rights.isEmpty())
            rvglobal1().setPgmFunkey(rights);
        return true;
    }

    // The session's connections logged in through the server as id, made now as the owner with level and
    // without rights of his own (a clerk, for the refusals); rvglobal1's user follows. False when refused.
    bool loginAs(const QString &id, int level = 10, const QString &password = QStringLiteral("CLERK"))
    {
        return fx->addUser(id, password, level) && fx->loginAs(id, password);
    }

    // Deletes the screens of class T still open, then the answerer and the session.
    template <class T>
    void stop()
    {
        QList<QPointer<QWidget>> forms;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<T *>(w))
                forms << w;
        for (const QPointer<QWidget> &w : forms)
            delete w.data();
        boxes.reset();
        fx.reset();
    }

    // The first column of the first row of a select through the server; empty when there is no row.
    QString scalar(const QString &sql) const;

    // A select through the server into q (the session's query dataset when none is given): the rows are in q
    // on return, for the caller to read and close.
    void select(const QString &sql, TdbOClientDataset *q = nullptr) const;

    // A statement through the server; a refusal is logged with the statement and raised again.
    void exec(const QString &sql) const;

    // A statement as the database's owner on a direct connection, for what no workstation may write: stock,
    // ledger and layer rows or figures only the postings move, standing in for later documents stored by
    // another workstation or for a fault the check must find. A refusal fails the test's check.
    QString owner(const QString &sql) const
    {
        QSqlQuery q(fx->db.connection());
        if (q.exec(sql))
            return {};
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.lastError().text();
    }

    // Presses OK on a document screen with the message log cleared, so that the save's own message is the
    // last one shown; the document's KEYNO.
    QString save(Tfrm_zdocument *f) const;

    // Presses line OK on a document screen expecting a refusal: message is the one shown and the line stays
    // open.
    void refuseLine(Tfrm_zdocument *f, const QString &message) const;

    std::unique_ptr<DataModuleFixture> fx;
    std::unique_ptr<MessageBoxAnswerer> boxes;
};

// Opens a screen of class T in mode (and on keyNo) as the menu does, shown and active.
template <class T>
T *open_screen(int mode, const QString &keyNo = QString())
{
    auto *f = make_form<T>();
    f->OpenMode = mode;
    f->KeyNo = keyNo;
    f->Prepare_screen();
    f->show();
    f->activateWindow();
    if (!QTest::qWaitForWindowActive(f))
        qWarning("window not active");
    return f;
}

// Types text into a control as the clerk does: select what is there, type, press Enter.
inline void type_into(QWidget *control, const QString &text)
{
    QWidget *target = control;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        target = combo->lineEdit();
    else if (auto *spin = qobject_cast<QAbstractSpinBox *>(control))
        target = spin->findChild<QLineEdit *>();
    QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(target, Qt::Key_Delete);
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Return);
}

// Types text as an input method delivers it, one character after the other and Enter not pressed: any
// script (QTest's key clicks take Latin-1 only).
inline void type_text(QWidget *control, const QString &text)
{
    QWidget *target = control;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        target = combo->lineEdit();
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(target, &release);
    }
}

// A key pressed where the focus is, as the form previews it.
inline void press(QWidget *form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target || target->window() != form)
        target = form;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Tab pressed count times from start: the controls that took the focus, one after the other.
inline QList<QWidget *> tabs_from(QWidget *start, int count)
{
    QList<QWidget *> reached;
    QWidget *form = start->window();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form))
        return reached;
    start->setFocus(Qt::MouseFocusReason);
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
    }
    return reached;
}

// The controls' names, the screen's first, so that a difference names the screen and the control.
inline QStringList tab_names(const char *screen, const QList<QWidget *> &controls)
{
    QStringList n{QString::fromLatin1(screen)};
    for (const QWidget *w : controls)
        n << (w ? w->objectName() : QStringLiteral("(none)"));
    return n;
}

// A click on an enabled button; a disabled one fails the test with its name.
inline void click(QAbstractButton *button)
{
    QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs step once a visible screen of class T is up, from within the modal run that shows it. Whatever
// step leaves open is closed afterwards, so that a failed check cannot leave a modal run waiting.
// A screen that never shows within the test (row) that asked leaves its step unrun: the step may hold
// that test's locals, so a later test's screen must not run it. The poll is returned for a caller that
// ends it itself once the screen's run is over.
template <class T>
QPointer<QTimer> when_shown(std::function<void(T *)> step)
{
    // Owned by the application: a form that never shows leaves no timer behind when the tests end.
    auto *poll = new QTimer(QCoreApplication::instance());
    poll->setInterval(20);
    const QByteArray asked = QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step, asked] {
        if (QByteArray(QTest::currentTestFunction()) + '/' + QTest::currentDataTag() != asked) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<T *>(w);
            if (!form || !form->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            QPointer<T> guard(form);
            form->activateWindow();
            if (!QTest::qWaitForWindowActive(form))
                qWarning("%s not active", form->metaObject()->className());
            step(form);
            if (guard && guard->isVisible())
                guard->close();
            return;
        }
    });
    poll->start();
    return poll;
}
