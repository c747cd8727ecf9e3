#pragma once

#include "dataaccess/routines/busy_cursor.h"

// The hourglass of the running program: the application's override cursor, shown at once.
class QtCursorHandler : public CursorHandler
{
public:
    void push_busy() override;
    void pop_busy() override;
};

void install_qt_busy_cursor();

// Everything the running program installs at start for the framework: the message boxes with real
// windows and the hourglass cursor.
void install_framework_services();
