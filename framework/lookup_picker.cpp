#include "framework/lookup_picker.h"

#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/zlst.h"
#include "framework/zlstcomp.h"

#include <QLineEdit>

#include <memory>
#include <optional>

void lookup_picker(const QString &Caption, const QString &ListProgramID, const QString &LookupField,
                   const QString &Filter, QLineEdit *Edit)
{
    std::optional<BusyCursor> busy;
    busy.emplace();
    // Each lookup works on its own copies, so a picker opened from a list never disturbs that list's rows.
    std::unique_ptr<TdbOClientDataset> master(clone_client_dataset(zdm_master->cds_LookupMasterList));
    std::unique_ptr<TdbOClientDataset> detail(clone_client_dataset(zdm_master->cds_LookupDetailList));
    auto comp = std::make_unique<Tfrm_zlstcomp>();
    comp->Clear();
    comp->LstForm().Caption = Caption;
    comp->Pgm.LstFormPgmID = ListProgramID;
    comp->MasterData.DataSet = master.get();
    comp->MasterData.FilterString = Filter.isEmpty() ? QStringLiteral("1=2") : Filter;
    comp->DetailData.DataSet = detail.get();
    comp->LookupMode = true;
    comp->LookupField = LookupField;

    // declared after the datasets, so it goes first and lets go of them before they are deleted
    auto list = std::make_unique<Tfrm_zlst>(*comp);
    list->SetLookupSearchText(Edit ? Edit->text() : QString());
    // the user works in the list with the normal cursor; it is back to the hourglass for the rest
    busy.reset();
    const int result = list->exec();
    busy.emplace();
    if (result != QDialog::Accepted || !Edit)
        return;
    Edit->setFocus();
    if (!Edit->isReadOnly()) {
        QString value;
        list->GetLookupResult(value);
        Edit->setText(value);
    }
}
