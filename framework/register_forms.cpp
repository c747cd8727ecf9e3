#include "framework/form_registry.h"

// The framework screens that the menus open by program id register here; the base forms (root form,
// OK/Exit dialog, selection and process dialogs) are never opened on their own and stay out.
void register_framework_forms()
{
}
