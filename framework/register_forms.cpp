#include "framework/form_registry.h"

#include "framework/fastrptdgn.h"
#include "framework/zrmkdtl.h"
#include "framework/rptsel.h"
#include "framework/zvoselect.h"

// The framework screens that lists and menus create by class name. Their own units leave the
// registration to this one place, called once at start. The others of this kind (the report centre,
// the detail screens of the system tables, the period and currency screens, ...) join as they are
// built; the base forms (root form, OK/Exit dialog, selection and process dialogs) are never opened on
// their own and stay out.
void register_framework_forms()
{
    register_form_class<Tfrm_zvoselect>(QStringLiteral("Tfrm_zvoselect"));
    register_form_class<Tfrm_zrmkdtl>(QStringLiteral("Tfrm_zrmkdtl"));
    register_form_class<Tfrm_fastrptdgn>(QStringLiteral("Tfrm_fastrptdgn"));
    register_report_centre();
}
