/*
 * Registers the two special-proxy screens in the form registry under their class names.
 */
#include "trustee/register_sp_forms.h"

#include "framework/form_registry.h"
#include "trustee/letter_sp.h"
#include "trustee/sproxy.h"

void register_sp_forms()
{
    register_form_class<Tfrm_letter_sp>(QStringLiteral("Tfrm_letter_sp"));
    register_form_class<Tfrm_sProxy>(QStringLiteral("Tfrm_sProxy"));
}
