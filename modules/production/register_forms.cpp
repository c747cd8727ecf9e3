#include "modules/production/register_forms.h"

#include "framework/form_registry.h"
#include "modules/production/bomdtl.h"
#include "modules/production/issue.h"
#include "modules/production/issueplan.h"

void register_production_forms()
{
    register_form_class<Tfrm_bomdtl>(QStringLiteral("Tfrm_bomdtl"));
    register_form_class<Tfrm_issueplan>(QStringLiteral("Tfrm_issueplan"));
    register_form_class<Tfrm_issue>(QStringLiteral("Tfrm_issue"));
}
