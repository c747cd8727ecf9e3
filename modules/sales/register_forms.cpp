/*
 * Registers the sales-order and delivery screens in the form registry, each under its class name
 * as id.
 */
#include "modules/sales/register_forms.h"

#include "framework/form_registry.h"
#include "modules/sales/sale.h"
#include "modules/sales/so.h"

void register_sales_forms()
{
    register_form_class<Tfrm_so>(QStringLiteral("Tfrm_so"));
    register_form_class<Tfrm_sale>(QStringLiteral("Tfrm_sale"));
}
