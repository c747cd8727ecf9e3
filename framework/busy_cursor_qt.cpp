#include "framework/busy_cursor_qt.h"

#include "framework/message_box_qt.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

void QtCursorHandler::push_busy()
{
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Let the new cursor show before the long work starts; user input waits until the work is done.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtCursorHandler::pop_busy()
{
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void install_qt_busy_cursor()
{
    static QtCursorHandler handler;
    set_cursor_handler(&handler);
}

void install_framework_services()
{
    install_qt_message_boxes();
    install_qt_busy_cursor();
}
