#pragma once

// The real message boxes a step raises, as the clerk sees them: each box's title, icon and buttons, read
// while it is up and answered as the clerk answers with Enter (its default button).

#include "dataaccess/routines/message_box.h"
#include "framework/message_box_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtTest>

#include <functional>

// One box as "<title> / <icon> / <buttons>", the icon one of "information", "error", "question",
// "warning", "none" and the buttons Yes, No and Cancel as the box names those it has, blank-separated.
inline QString box_look(const QMessageBox *box)
{
    QString icon = QStringLiteral("none");
    switch (box->icon()) {
    case QMessageBox::Information:
        icon = QStringLiteral("information");
        break;
    case QMessageBox::Critical:
        icon = QStringLiteral("error");
        break;
    case QMessageBox::Question:
        icon = QStringLiteral("question");
        break;
    case QMessageBox::Warning:
        icon = QStringLiteral("warning");
        break;
    case QMessageBox::NoIcon:
        break;
    }
    QStringList buttons;
    for (QMessageBox::StandardButton b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
        if (const QAbstractButton *shown = box->button(b))
            buttons << shown->text();
    return box->windowTitle() + QStringLiteral(" / ") + icon + QStringLiteral(" / ")
           + buttons.join(QLatin1Char(' '));
}

// Runs step with the program's real boxes in place of the test's answerer (which comes back afterwards):
// the look of each box it raised, in order.
inline QStringList boxes_shown_by(const std::function<void()> &step)
{
    QtMessageBoxHandler real;
    MessageBoxHandler *before = message_box_handler();
    set_message_box_handler(&real);
    QStringList seen;
    QPointer<QMessageBox> last;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == last || !box->isVisible())
            return;
        last = box;
        seen << box_look(box);
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    step();
    poll.stop();
    set_message_box_handler(before);
    return seen;
}
