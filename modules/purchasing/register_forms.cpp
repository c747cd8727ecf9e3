/*
 * Registers the three purchasing screens with the form registry under their own class names, so
 * each can be created by that name.
 */
#include "modules/purchasing/register_forms.h"

#include "framework/form_registry.h"
#include "modules/purchasing/po.h"
#include "modules/purchasing/stockin.h"
#include "modules/purchasing/stockin1.h"

void register_purchasing_forms()
{
    register_form_class<Tfrm_po>(QStringLiteral("Tfrm_po"));
    register_form_class<Tfrm_stockin>(QStringLiteral("Tfrm_stockin"));
    register_form_class<Tfrm_stockin1>(QStringLiteral("Tfrm_stockin1"));
}
