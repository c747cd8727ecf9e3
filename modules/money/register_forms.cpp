#include "modules/money/register_forms.h"

#include "dataaccess/client/field_values.h"
#include "framework/form_registry.h"
#include "framework/zlst_n.h"
#include "modules/money/money_document.h"
#include "modules/money/payables_receivables_rules.h"
#include "modules/money/qxcash.h"

void register_money_forms()
{
    register_form_class<Tfrm_qxcash>(QStringLiteral("Tfrm_qxcash"));
    register_form_class<Tfrm_ap>(QStringLiteral("Tfrm_ap"));
    register_form_class<Tfrm_ar>(QStringLiteral("Tfrm_ar"));
    // A generated payable or receivable follows its goods receipt or delivery: the list refuses to
    // delete or cancel it on its own, before the database would.
    for (const TMoneyKind *kind : {&payable_kind(), &receivable_kind()})
        Tfrm_zlst_n::setRowGuard(kind->ProgramId,
                                 [kind](const TdbOClientDataset &master, Tfrm_zlst_n::TRowChange) {
                                     money_check_not_generated(*kind, field_text(master, "SOURCENO"));
                                 });
}
