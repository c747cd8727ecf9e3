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
    const QMessageBox::StandardButtons buttons =
        kind == mkConfirmation ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Yes;
    QMessageBox box(icon, title, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    if (kind == mkConfirmation)
        box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? mrYes : mrNo;
}

void install_qt_message_boxes()
{
    static QtMessageBoxHandler handler;
    set_message_box_handler(&handler);
}
