/*
 * Registers the two trustee report screens in the form registry under their class names.
 */
#include "trustee/register_report_forms.h"

#include "framework/form_registry.h"
#include "trustee/mpfrpt.h"
#include "trustee/othertran1.h"

void register_trustee_report_forms()
{
    register_form_class<Tfrm_mpfrpt>(QStringLiteral("Tfrm_mpfrpt"));
    register_form_class<Tfrm_othertran1>(QStringLiteral("Tfrm_othertran1"));
}
