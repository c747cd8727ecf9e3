/*
 * Registers the three letter screens in the form registry, each under a string equal to its class
 * name.
 */
#include "trustee/register_letter_forms.h"

#include "framework/form_registry.h"
#include "trustee/letter2.h"
#include "trustee/lettydtl.h"
#include "trustee/zrtfdtl.h"

void register_letter_forms()
{
    register_form_class<Tfrm_letter2>(QStringLiteral("Tfrm_letter2"));
    register_form_class<Tfrm_lettydtl>(QStringLiteral("Tfrm_lettydtl"));
    register_form_class<Tfrm_zrtfdtl>(QStringLiteral("Tfrm_zrtfdtl"));
}
