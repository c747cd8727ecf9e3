#pragma once

#include "dataaccess/routines/message_box.h"

// The message boxes of the running program, with real windows; the program installs it at start with
// install_qt_message_boxes(). Tests keep the headless handler or their MessageBoxAnswerer.
class QtMessageBoxHandler : public MessageBoxHandler
{
public:
    int show(const QString &text, MessageKind kind) override;
};

void install_qt_message_boxes();

// The title of a box of kind in the session's language ("错误", or "Error" in an English session).
QString message_box_title(MessageKind kind);
