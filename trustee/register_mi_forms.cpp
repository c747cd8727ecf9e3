/*
 * Registers the two missing-income letter screens in the form registry under their class names.
 */
#include "trustee/register_mi_forms.h"

#include "framework/form_registry.h"
#include "trustee/letter_mi.h"
#include "trustee/miletter.h"

void register_mi_forms()
{
    register_form_class<Tfrm_letter_mi>(QStringLiteral("Tfrm_letter_mi"));
    register_form_class<Tfrm_miletter>(QStringLiteral("Tfrm_miletter"));
}
