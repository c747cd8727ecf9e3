#include "framework/message_box_qt.h"

#include "framework/ui_language.h"

#include <QAbstractButton>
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

QString message_box_title(MessageKind kind)
{
    switch (kind) {
    case mkInformation:
        return text_by_language(QStringLiteral("信息"), QStringLiteral("Information"));
    case mkError:
        return text_by_language(QStringLiteral("错误"), QStringLiteral("Error"));
    case mkConfirmation:
    case mkYesCancel:
    case mkYesCancelKeepWork:
        return text_by_language(QStringLiteral("确认"), QStringLiteral("Confirm"));
    case mkWarning:
        return text_by_language(QStringLiteral("警告"), QStringLiteral("Warning"));
    case mkCustom:
        break;
    }
    return QApplication::applicationDisplayName();
}

int QtMessageBoxHandler::show(const QString &text, MessageKind kind)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case mkInformation:
        icon = QMessageBox::Information;
        break;
    case mkError:
        icon = QMessageBox::Critical;
        break;
    case mkConfirmation:
    case mkYesCancel:
    case mkYesCancelKeepWork:
        icon = QMessageBox::Question;
        break;
    case mkWarning:
        icon = QMessageBox::Warning;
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
    QMessageBox box(icon, message_box_title(kind), text, buttons, box_owner());
    // The standard buttons speak the session's language, not the one the toolkit was built with.
    box.button(QMessageBox::Yes)->setText(text_by_language(QStringLiteral("是"), QStringLiteral("Yes")));
    if (QAbstractButton *no = box.button(QMessageBox::No))
        no->setText(text_by_language(QStringLiteral("否"), QStringLiteral("No")));
    if (QAbstractButton *cancel = box.button(QMessageBox::Cancel))
        cancel->setText(text_by_language(QStringLiteral("取消"), QStringLiteral("Cancel")));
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
