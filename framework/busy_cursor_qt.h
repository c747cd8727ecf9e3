#pragma once

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"

// The hourglass of the running program: the application's override cursor, shown at once.
class QtCursorHandler : public CursorHandler
{
public:
    void push_busy() override;
    void pop_busy() override;
};

void install_qt_busy_cursor();

// Every message box is shown with the normal cursor, also one that comes up while a routine holds the
// hourglass (a request error reported from inside a save, a check failing in an import loop): the user
// must see that the box waits for him. The hourglass comes back when the box closes.
class NormalCursorMessageBoxes : public MessageBoxHandler
{
public:
    explicit NormalCursorMessageBoxes(MessageBoxHandler *boxes)
        : m_boxes(boxes)
    {}
    int show(const QString &text, MessageKind kind) override;
    MessageBoxHandler *boxes() const { return m_boxes; }

private:
    MessageBoxHandler *m_boxes;
};

// Puts the normal cursor in front of the message boxes installed now (once; a second call does nothing
// while they are still the ones in use).
void install_normal_cursor_boxes();

// Everything the running program installs at start for the framework: the message boxes with real
// windows, shown with the normal cursor, the hourglass cursor, the focus on the field a rule refuses, and
// the screen saver held off while a framework screen is active (framework/screen_saver.h).
void install_framework_services();
