/*
 * Edits one letter receiver of dm_master1's cds_mpfbank in the record-edit host. Each edit is
 * bound to a column, TEL and FAX share one row, and STATUS is a checkbox that stores 'X' when
 * ticked and 'O' otherwise. With the dataset open, Prepare_screen gives new and copied rows an
 * active status when they have none and makes the name show-only while editing.
 * CopyMasterFieldProcess blanks the name and makes the copy active.
 */
#include "trustee/mpfbank.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/field_link.h"
#include "framework/widget_helpers.h"
#include "trustee/english_boxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// 'O' is the status the receiver picker's condition asks for, while the scheme lines' list skips
// only 'X'.
const QString kActive = QStringLiteral("O");
const QString kInactive = QStringLiteral("X");

} // namespace

Tfrm_mpfbank::Tfrm_mpfbank(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Letter Receiver"));
    setMasterDataSet(dm_master1->cds_mpfbank);

    EditBANKNAME = addEdit(QStringLiteral("BANKNAME"), QStringLiteral("English Name"));
    EditBANKNAME->setObjectName(QStringLiteral("EditBANKNAME"));
    EditCHINESENAME = addEdit(QStringLiteral("CHINESENAME"), QStringLiteral("Chinese Name"));
    EditCHINESENAME->setObjectName(QStringLiteral("EditCHINESENAME"));
    EditADDRESS1 = addEdit(QStringLiteral("ADDRESS1"), QStringLiteral("Address Line1."));
    EditADDRESS1->setObjectName(QStringLiteral("EditADDRESS1"));
    EditADDRESS2 = addEdit(QStringLiteral("ADDRESS2"), QStringLiteral("Address Line2."));
    EditADDRESS2->setObjectName(QStringLiteral("EditADDRESS2"));
    EditADDRESS3 = addEdit(QStringLiteral("ADDRESS3"), QStringLiteral("Address Line3."));
    EditADDRESS3->setObjectName(QStringLiteral("EditADDRESS3"));
    // TEL and FAX are built by hand rather than with addEdit so they can share the single form row
    // added below; bindControl links each one to its column.
    EditTEL = new QLineEdit(Panel_master);
    EditTEL->setObjectName(QStringLiteral("EditTEL"));
    EditFAX = new QLineEdit(Panel_master);
    EditFAX->setObjectName(QStringLiteral("EditFAX"));
    bindControl(EditTEL, QStringLiteral("TEL"));
    bindControl(EditFAX, QStringLiteral("FAX"));
    auto *phoneFax = new QHBoxLayout;
    phoneFax->addWidget(EditTEL);
    phoneFax->addWidget(EditFAX);
    masterLayout()->addRow(QStringLiteral("Phone/Fax"), phoneFax);
    EditCONTACT = addEdit(QStringLiteral("CONTACT"), QStringLiteral("Contact"));
    EditCONTACT->setObjectName(QStringLiteral("EditCONTACT"));
    EditREMARK = addEdit(QStringLiteral("REMARK"), QStringLiteral("Remark"));
    EditREMARK->setObjectName(QStringLiteral("EditREMARK"));
    // Ticked: inactive ("X"); anything else stored shows unticked.
    CheckSTATUS = addCheck(QStringLiteral("STATUS"), QStringLiteral("Inactive"), kInactive, kActive);
    CheckSTATUS->setObjectName(QStringLiteral("CheckSTATUS"));

    InsertFocusControl = EditBANKNAME;
    EditFocusControl = EditBANKNAME;
}

void Tfrm_mpfbank::Prepare_screen()
{
    TdbOClientDataset *ds = MasterDataSet();
    // Without an open dataset there is no row to default or lock.
    if (!ds || !ds->Active())
        return;
    // A receiver without a status would be offered nowhere: a new one starts active.
    if ((DtlStatus == doInsert || DtlStatus == doCopy) && field_text_empty(*ds, "STATUS", true))
        set_field(*ds, "STATUS", kActive);
    // The name is the receiver's key, and scheme lines and letters name it: it is not renamed.
    if (DtlStatus == doEdit)
        set_show_only(EditBANKNAME);
    // STATUS may have been set directly on the dataset above, so the checkbox is refreshed to show
    // the new value.
    if (TFieldLink *link = field_link_of(CheckSTATUS))
        link->refresh();
}

void Tfrm_mpfbank::CopyMasterFieldProcess()
{
    // A copy is a new receiver under a name of its own, active.
    set_field(*MasterDataSet(), "BANKNAME", QString());
    set_field(*MasterDataSet(), "STATUS", kActive);
}

#include "moc_mpfbank.cpp"
