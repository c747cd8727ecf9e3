/*
 * Registers the seven production screens with the form registry, each under its class name as a
 * string, so that a screen can be created from that name.
 */
#include "modules/production/register_forms.h"

#include "framework/form_registry.h"
#include "modules/production/bomdtl.h"
#include "modules/production/issue.h"
#include "modules/production/issueplan.h"
#include "modules/production/issueprod.h"
#include "modules/production/issueqty.h"
#include "modules/production/prodin.h"
#include "modules/production/prodin1.h"

void register_production_forms()
{
    register_form_class<Tfrm_bomdtl>(QStringLiteral("Tfrm_bomdtl"));
    register_form_class<Tfrm_issueplan>(QStringLiteral("Tfrm_issueplan"));
    register_form_class<Tfrm_issue>(QStringLiteral("Tfrm_issue"));
    register_form_class<Tfrm_issueprod>(QStringLiteral("Tfrm_issueprod"));
    register_form_class<Tfrm_prodin>(QStringLiteral("Tfrm_prodin"));
    register_form_class<Tfrm_prodin1>(QStringLiteral("Tfrm_prodin1"));
    register_form_class<Tfrm_issueqty>(QStringLiteral("Tfrm_issueqty"));
}
