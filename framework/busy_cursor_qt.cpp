#include "framework/busy_cursor_qt.h"

#include "framework/field_link.h"
#include "framework/message_box_qt.h"
#include "framework/screen_saver.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <list>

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

int NormalCursorMessageBoxes::show(const QString &text, MessageKind kind)
{
    // The arrow goes on top of the hourglass for the box's life only, so the guards that hold the
    // hourglass restore their cursors in their own order afterwards.
    const bool busy = QGuiApplication::overrideCursor() != nullptr;
    if (busy)
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    struct Restore
    {
        bool on;
        ~Restore()
        {
            if (on)
                QGuiApplication::restoreOverrideCursor();
        }
    } restore{busy};
    return m_boxes ? m_boxes->show(text, kind) : headless_message_box_handler().show(text, kind);
}

void install_normal_cursor_boxes()
{
    // Wrappers are kept for the program's life: a handler installed later may hold one as its previous.
    static std::list<NormalCursorMessageBoxes> wrappers;
    MessageBoxHandler *current = message_box_handler();
    if (!wrappers.empty() && current == &wrappers.back())
        return;
    wrappers.emplace_back(current);
    set_message_box_handler(&wrappers.back());
}

void install_framework_services()
{
    install_qt_message_boxes();
    install_normal_cursor_boxes();
    install_qt_busy_cursor();
    install_field_focus();
    hold_off_screen_saver_while_screens_active();
}
