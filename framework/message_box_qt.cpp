#include "framework/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

QPointer<QWidget> g_lastOwner; // the window the last box belonged to

// The window a box belongs to, so that it opens over that window and stays above it: the active one.
// Right after one box closes the window system has not given the activation back yet (it does so
// later), so a second box raised at once, the refusal after its question or the failure after the
// refusal, finds no active window: the modal screen on top, or the window of the box before, owns it.
QWidget *box_owner()
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner)
        owner = QApplication::activeModalWidget();
    if (!owner && g_lastOwner && g_lastOwner->isVisible())
        owner = g_lastOwner;
    g_lastOwner = owner;
    return owner;
}

} // namespace

int QtMessageBoxHandler::show(const QString &text, MessageKind kind)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title = QApplication::applicationDisplayName();
    switch (kind) {
    case mkInformation:
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
        break;
    case mkError:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Error");
        break;
    case mkConfirmation:
    case mkYesCancel:
    case mkYesCancelKeepWork:
        icon = QMessageBox::Question;
        title = QStringLiteral("Confirm");
        break;
    case mkWarning:
        icon = QMessageBox::Warning;
        title = QStringLiteral("Warning");
        break;
    case mkCustom:
        break;
    }
    const bool yesCancel = kind == mkYesCancel || kind == mkYesCancelKeepWork;
    QMessageBox::StandardButtons buttons = QMessageBox::Yes;
    if (kind == mkConfirmation)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (yesCancel)
        buttons = QMessageBox::Yes | QMessageBox::Cancel;
    QMessageBox box(icon, title, text, buttons, box_owner());
    box.setDefaultButton(kind == mkYesCancelKeepWork ? QMessageBox::Cancel : QMessageBox::Yes);
    if (kind == mkConfirmation)
        box.setEscapeButton(QMessageBox::No);
    else if (yesCancel)
        box.setEscapeButton(QMessageBox::Cancel);
    const int clicked = box.exec();
    if (clicked == QMessageBox::Yes)
        return mrYes;
    return yesCancel ? mrCancel : mrNo;
}

void install_qt_message_boxes()
{
    static QtMessageBoxHandler handler;
    set_message_box_handler(&handler);
}
