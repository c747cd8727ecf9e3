/*
 * Makes the master screens available by name. Each form class is registered under a string equal
 * to its own class name, and menus and lists use that name to open the screen. All eight are
 * registered when register_master_forms is called.
 */
#include "modules/master/register_forms.h"

#include "framework/form_registry.h"
#include "modules/master/customer.h"
#include "modules/master/custprice.h"
#include "modules/master/guding.h"
#include "modules/master/hetong.h"
#include "modules/master/qxitem.h"
#include "modules/master/qxtype.h"
#include "modules/master/vendor.h"
#include "modules/master/vendprice.h"

void register_master_forms()
{
    register_form_class<Tfrm_qxitem>(QStringLiteral("Tfrm_qxitem"));
    register_form_class<Tfrm_qxtype>(QStringLiteral("Tfrm_qxtype"));
    register_form_class<Tfrm_vendor>(QStringLiteral("Tfrm_vendor"));
    register_form_class<Tfrm_customer>(QStringLiteral("Tfrm_customer"));
    register_form_class<Tfrm_hetong>(QStringLiteral("Tfrm_hetong"));
    register_form_class<Tfrm_guding>(QStringLiteral("Tfrm_guding"));
    register_form_class<Tfrm_vendprice>(QStringLiteral("Tfrm_vendprice"));
    register_form_class<Tfrm_custprice>(QStringLiteral("Tfrm_custprice"));
}
