#include "framework/message_box_qt.h"

#include <QApplication>
#include <QMessageBox>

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
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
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
