/*
 * Registers the purchase-order and stock-in screens in the form registry under their class names.
 */
#include "modules/register_forms.h"

#include "framework/form_registry.h"
#include "modules/po.h"
#include "modules/stockin.h"

void register_modules_forms()
{
    register_form_class<Tfrm_po>(QStringLiteral("Tfrm_po"));
    register_form_class<Tfrm_stockin>(QStringLiteral("Tfrm_stockin"));
}
