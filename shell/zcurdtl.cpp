/*
 * Maintains a currency code from cds_cur, with its rates from cds_rate shown read-only beneath it.
 * The code edit is bound uppercase and required, with a "..." button that opens a currency lookup
 * writing the chosen code into the edit. Prepare_screen enables the button only while the code can
 * be typed into. It also hands the grid the rate dataset only when that dataset is active.
 */
#include "shell/zcurdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/lookup_picker.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

Tfrm_zcurdtl::Tfrm_zcurdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Currency Maintenance "));
    setMasterDataSet(zdm_master->cds_cur);
    setDetailDataSet(zdm_master->cds_rate);

    EditCurrencyID = new QLineEdit(Panel_master);
    EditCurrencyID->setObjectName(QStringLiteral("EditCurrencyID"));
    // Bound to CURRENCYID with the UpperCase and Required options.
    bindControl(EditCurrencyID, QStringLiteral("CURRENCYID"), nullptr, UpperCase | Required);
    btn_CurrencyID = new QToolButton(Panel_master);
    btn_CurrencyID->setObjectName(QStringLiteral("btn_CurrencyID"));
    btn_CurrencyID->setText(QStringLiteral("..."));
    btn_CurrencyID->setToolTip(QStringLiteral("Currency Search"));
    auto *row = new QHBoxLayout;
    row->addWidget(EditCurrencyID);
    row->addWidget(btn_CurrencyID);
    masterLayout()->addRow(QStringLiteral("Currency"), row);
    connect(btn_CurrencyID, &QToolButton::clicked, this, guarded(this, [this] {
                // The lookup searches ZCURMAS by CurrencyID and puts its choice into
                // EditCurrencyID.
                lookup_picker(QStringLiteral("Currency Search"), QStringLiteral("ZCURMAS"),
                              QStringLiteral("CurrencyID"), QString(), EditCurrencyID);
            }));
    EditDescription = addEdit(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    EditDescription->setObjectName(QStringLiteral("EditDescription"));

    Grid_rate = new TKWDBGrid(Panel_master);
    Grid_rate->setObjectName(QStringLiteral("Grid_rate"));
    // The grid only displays rates; it never edits them.
    Grid_rate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    masterLayout()->addRow(QStringLiteral("Rates"), Grid_rate);

    // A new record starts at its code; an edit starts at the description, since the code is
    // already set.
    InsertFocusControl = EditCurrencyID;
    EditFocusControl = EditDescription;
}

void Tfrm_zcurdtl::Prepare_screen()
{
    // Follows the code edit: when it is disabled or read-only, a lookup could not write into it
    // anyway.
    btn_CurrencyID->setEnabled(EditCurrencyID->isEnabled() && !EditCurrencyID->isReadOnly());
    TdbOClientDataset *rates = DetailDataSet();
    // An absent or closed rate dataset leaves the grid with nothing.
    Grid_rate->setDataSet(rates && rates->Active() ? rates : nullptr);
}

#include "moc_zcurdtl.cpp"
