#pragma once

#include <QString>

class TDataField;

// Moves the focus to the control bound to a field; the framework installs it (nothing happens without).
using FocusFieldHandler = void (*)(TDataField *field);
void set_focus_field_handler(FocusFieldHandler handler);
// The refusal of a rule that names the field to correct: the control bound to field takes the focus (when
// a handler is installed), then message is raised.
[[noreturn]] void raise_field_error(TDataField *field, const QString &message);
