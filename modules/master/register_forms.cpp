#include "modules/master/register_forms.h"

#include "framework/form_registry.h"
#include "modules/master/custprice.h"
#include "modules/master/qxtype.h"
#include "modules/master/vendprice.h"

void register_master_forms()
{
    register_form_class<Tfrm_qxtype>(QStringLiteral("Tfrm_qxtype"));
    register_form_class<Tfrm_vendprice>(QStringLiteral("Tfrm_vendprice"));
    register_form_class<Tfrm_custprice>(QStringLiteral("Tfrm_custprice"));
}
