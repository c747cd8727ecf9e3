/*
 * Registers the four stock screens under their class names so they can be created by name. This
 * must run before anything asks the registry for them.
 */
#include "modules/stock/register_forms.h"

#include "framework/form_registry.h"
#include "modules/stock/inwhmonth.h"
#include "modules/stock/whdetail.h"
#include "modules/stock/whquery.h"
#include "modules/stock/whwarning.h"

void register_stock_forms()
{
    register_form_class<Tfrm_whquery>(QStringLiteral("Tfrm_whquery"));
    register_form_class<Tfrm_whwarning>(QStringLiteral("Tfrm_whwarning"));
    register_form_class<Tfrm_whdetail>(QStringLiteral("Tfrm_whdetail"));
    register_form_class<Tfrm_inwhmonth>(QStringLiteral("Tfrm_inwhmonth"));
}
