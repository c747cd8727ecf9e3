/*
 * Registers the three trustee document screens in the form registry, each under its class name.
 */
#include "trustee/register_trustee_forms.h"

#include "framework/form_registry.h"
#include "trustee/mpf.h"
#include "trustee/mpfbank.h"
#include "trustee/othertran.h"

void register_trustee_forms()
{
    register_form_class<Tfrm_mpf>(QStringLiteral("Tfrm_mpf"));
    register_form_class<Tfrm_mpfbank>(QStringLiteral("Tfrm_mpfbank"));
    register_form_class<Tfrm_othertran>(QStringLiteral("Tfrm_othertran"));
}
