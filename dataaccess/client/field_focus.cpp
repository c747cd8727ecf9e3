/*
 * Holds one registered handler that raise_field_error calls with the field just before raising the
 * message.
 */
#include "dataaccess/client/field_focus.h"

#include "dataaccess/routines/app_error.h"

namespace {

FocusFieldHandler g_focusField = nullptr;

} // namespace

void set_focus_field_handler(FocusFieldHandler handler)
{
    g_focusField = handler;
}

void raise_field_error(TDataField *field, const QString &message)
{
    if (field && g_focusField)
        g_focusField(field);
    raise_error(message);
}
