#include "trustee/othertran.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/upper_case_input.h"
#include "framework/widget_helpers.h"
#include "trustee/jobcase_rules.h"
#include "trustee/othertran_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_othertran::Tfrm_othertran(QWidget *parent)
    : Tfrm_trusteedocument(othertran_document(), parent)
{
    setWindowTitle(QStringLiteral("Other Transaction"));

    // The prefix stands beside the number, both drawn by the save.
    Edit_PREFIXID->setVisible(true);
    lbl_VTXNO->setText(QStringLiteral("Trans No. :"));

    auto *header = new QGridLayout;
    editBOOKDATE = date_edit(P_Master, "editBOOKDATE");
    ComboBoxVTYPE = new QComboBox(P_Master);
    ComboBoxVTYPE->setObjectName(QStringLiteral("ComboBoxVTYPE"));
    ComboBoxVTYPE->setEditable(false);
    ComboBoxVTYPE->addItems(othertran_types());
    editAMOUNT = amount_edit(P_Master, "editAMOUNT");
    editAMOUNT->setDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    editAMOUNT->setEnabled(false);
    editREMARKH = line_edit(P_Master, "editREMARKH", 60);
    ComboBoxREMARKH = new QComboBox(P_Master);
    ComboBoxREMARKH->setObjectName(QStringLiteral("ComboBoxREMARKH"));
    ComboBoxREMARKH->setEditable(false);
    ComboBoxREMARKH->setVisible(false);
    auto *description = new QHBoxLayout;
    description->addWidget(editREMARKH);
    description->addWidget(ComboBoxREMARKH);
    header->addWidget(new QLabel(QStringLiteral("Book Date :"), P_Master), 0, 0);
    header->addWidget(editBOOKDATE, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("Type :"), P_Master), 0, 2);
    header->addWidget(ComboBoxVTYPE, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Total Amount :"), P_Master), 0, 4);
    header->addWidget(editAMOUNT, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("Description :"), P_Master), 1, 0);
    header->addLayout(description, 1, 1, 1, 5);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    editISEQ = line_edit(P_Detail, "editISEQ");
    editISEQ->setEnabled(false);
    editCaseNo = upper_case_input(line_edit(P_Detail, "editCaseNo", 15));
    editCaseNoBtn = new QToolButton(P_Detail);
    editCaseNoBtn->setObjectName(QStringLiteral("editCaseNoBtn"));
    editCaseNoBtn->setText(QStringLiteral("&2"));
    editCaseNoBtn->setToolTip(QStringLiteral("Job Case Search"));
    editCOURTNO = line_edit(P_Detail, "editCOURTNO", 15);
    editCLIENTNAME = line_edit(P_Detail, "editCLIENTNAME", 60);
    set_show_only(editCLIENTNAME);
    editBALAMT = amount_edit(P_Detail, "editBALAMT");
    editACCAMT = amount_edit(P_Detail, "editACCAMT");
    for (TKWDBCurrencyEdit *shown : {editBALAMT, editACCAMT})
        set_show_only(shown);
    editLAMOUNT = amount_edit(P_Detail, "editLAMOUNT");
    lblPAYTO = LookupLabel(QStringLiteral("PAYTOID"));
    LookupPAYTOID = LookupBox(QStringLiteral("PAYTOID"));
    LookupPAYTOID->setMinimumWidth(200);
    editPAYTOID = upper_case_input(line_edit(P_Detail, "editPAYTOID", 30));
    editCHEQUENO = line_edit(P_Detail, "editCHEQUENO", 20);
    editLREMARK = line_edit(P_Detail, "editLREMARK", 60);
    auto *caseRow = new QHBoxLayout;
    caseRow->addWidget(editCaseNo);
    caseRow->addWidget(editCaseNoBtn);
    auto *payToRow = new QHBoxLayout;
    payToRow->addWidget(LookupPAYTOID, 1);
    payToRow->addWidget(editPAYTOID);
    auto *lines = new QGridLayout(P_Detail);
    int row = 0;
    auto add = [&](const QString &caption, QWidget *w, QLayout *l = nullptr) {
        lines->addWidget(new QLabel(caption, P_Detail), row, 0);
        if (l)
            lines->addLayout(l, row++, 1);
        else
            lines->addWidget(w, row++, 1);
    };
    add(QStringLiteral("Seq :"), editISEQ);
    add(QStringLiteral("Case No.:"), nullptr, caseRow);
    add(QStringLiteral("HCB No. :"), editCOURTNO);
    add(QStringLiteral("Client Name :"), editCLIENTNAME);
    add(QStringLiteral("Balance Avaliable :"), editBALAMT);
    add(QStringLiteral("Acc Amt :"), editACCAMT);
    add(QStringLiteral("Amount :"), editLAMOUNT);
    lines->addWidget(lblPAYTO, row, 0);
    lines->addLayout(payToRow, row++, 1);
    add(QStringLiteral("Cheque No :"), editCHEQUENO);
    add(QStringLiteral("Remark :"), editLREMARK);
    lines->setColumnStretch(1, 1);
    lines->setRowStretch(row, 1);

    connect(editCaseNoBtn, &QToolButton::clicked, this, guarded(this, [this] { editCaseNoBtnClick(); }));
    // Enter in a number looks the case up (the edit has written the number into its field by then).
    connect(editCaseNo, &QLineEdit::returnPressed, this, guarded(this, [this] { editCaseNoKeyDown(); }));
    connect(editCOURTNO, &QLineEdit::returnPressed, this, guarded(this, [this] { editCOURTNOKeyDown(); }));
    connect(ComboBoxVTYPE, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { ComboBoxVTYPEChange(); }));
}

Tfrm_othertran::~Tfrm_othertran() = default;

const TDocumentDefinition &Tfrm_othertran::Definition() const
{
    return othertran_document();
}

void Tfrm_othertran::Prepare_screen()
{
    ensureFormCreated();
    {
        const QSignalBlocker quiet(ComboBoxREMARKH);
        ComboBoxREMARKH->clear();
        ComboBoxREMARKH->addItems(othertran_misc_descriptions());
    }
    Tfrm_trusteedocument::Prepare_screen();
    {
        const QSignalBlocker quiet(ComboBoxVTYPE);
        ComboBoxVTYPE->setCurrentIndex(
            OpenMode == omNew ? -1 : ComboBoxVTYPE->findText(field_trimmed(ds_qxh, "VTYPE")));
    }
    SetLineEditorsEnabled(false);
    ShowDescriptionControl();
    UpdateActions();
}

void Tfrm_othertran::BindControls()
{
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("TRANNO"));
    bind_field(editBOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    bind_field(editAMOUNT, ds_qxh, QStringLiteral("AMOUNT"));
    bind_field(editREMARKH, ds_qxh, QStringLiteral("REMARK"));
    bind_field(ComboBoxREMARKH, ds_qxh, QStringLiteral("REMARK"));
    bind_field(editISEQ, ds_qxl, QStringLiteral("ISEQ"));
    bind_field(editCaseNo, ds_qxl, QStringLiteral("CASENO"));
    bind_field(editCOURTNO, ds_qxl, QStringLiteral("COURTNO"));
    bind_field(editCLIENTNAME, ds_qxl, QStringLiteral("CLIENTNAME"));
    bind_field(editBALAMT, ds_qxl, QStringLiteral("BALAMT"));
    bind_field(editACCAMT, ds_qxl, QStringLiteral("ACCAMT"));
    bind_field(editLAMOUNT, ds_qxl, QStringLiteral("AMOUNT"));
    bind_field(editPAYTOID, ds_qxl, QStringLiteral("PAYTOID"));
    bind_field(editCHEQUENO, ds_qxl, QStringLiteral("CHEQUENO"));
    bind_field(editLREMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_othertran::ComboBoxVTYPEChange()
{
    if (OpenMode != omNew || !is_editing(ds_qxh))
        return;
    set_field(ds_qxh, "VTYPE", ComboBoxVTYPE->currentText().trimmed());
    ShowDescriptionControl();
}

void Tfrm_othertran::ShowDescriptionControl()
{
    const bool list = othertran_description_is_list(ComboBoxVTYPE->currentText());
    editREMARKH->setVisible(!list);
    ComboBoxREMARKH->setVisible(list);
}

void Tfrm_othertran::UpdateActions()
{
    // The type is chosen for a new voucher before its first line and stays with its lines.
    const bool free = OpenMode == omNew && !DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty();
    ComboBoxVTYPE->setEnabled(free);
    ComboBoxVTYPE->setStyleSheet(free ? kWhite : kGrey);
}

void Tfrm_othertran::SetViewMode()
{
    for (QWidget *w : {static_cast<QWidget *>(editBOOKDATE), static_cast<QWidget *>(ComboBoxVTYPE),
                       static_cast<QWidget *>(editREMARKH), static_cast<QWidget *>(ComboBoxREMARKH)})
        w->setStyleSheet(kGrey);
}

void Tfrm_othertran::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : {static_cast<QWidget *>(editCaseNo), static_cast<QWidget *>(editCaseNoBtn),
                       static_cast<QWidget *>(editCOURTNO), static_cast<QWidget *>(editLAMOUNT),
                       static_cast<QWidget *>(LookupPAYTOID), static_cast<QWidget *>(editPAYTOID),
                       static_cast<QWidget *>(editCHEQUENO), static_cast<QWidget *>(editLREMARK)}) {
        w->setEnabled(on);
        w->setStyleSheet(on ? kWhite : kGrey);
    }
}

void Tfrm_othertran::FocusFirstLineEditor()
{
    editCaseNo->setFocus();
}

void Tfrm_othertran::LineEditStarted()
{
    // A kept line stays with its case and whom it pays; its amount, cheque and remark change.
    for (QWidget *w : {static_cast<QWidget *>(editCaseNo), static_cast<QWidget *>(editCaseNoBtn),
                       static_cast<QWidget *>(editCOURTNO), static_cast<QWidget *>(LookupPAYTOID),
                       static_cast<QWidget *>(editPAYTOID)}) {
        w->setEnabled(false);
        w->setStyleSheet(kGrey);
    }
    FocusAmount();
}

void Tfrm_othertran::FocusAmount()
{
    // Given the focus by the screen, the amount edit would keep its caret where it was and mix the typed
    // digits into the figure shown; the figure is selected so that typing replaces it.
    editLAMOUNT->setFocus();
    editLAMOUNT->selectAll();
}

QWidget *Tfrm_othertran::HeaderRemarkEdit() const
{
    return editLREMARK;
}

void Tfrm_othertran::FillCase(bool byCourtNo)
{
    if (!Editing() || !Session().LineOpen() || Session().LineMode() != TDocumentSession::lmNew)
        return;
    CommitEditors();
    const QString value = byCourtNo ? field_trimmed(ds_qxl, "COURTNO") : field_trimmed(ds_qxl, "CASENO");
    if (value.isEmpty())
        return;
    othertran_take_case(Session(),
                        find_jobcase(byCourtNo ? TJobCaseKey::CourtNo : TJobCaseKey::CaseNo, value));
    FocusAmount();
}

void Tfrm_othertran::editCaseNoBtnClick()
{
    if (!Editing() || !Session().LineOpen() || Session().LineMode() != TDocumentSession::lmNew)
        return;
    PickCase(editCaseNo, ds_qxl, "CASENO");
    FillCase(false);
}

void Tfrm_othertran::editCaseNoKeyDown()
{
    FillCase(false);
}

void Tfrm_othertran::editCOURTNOKeyDown()
{
    FillCase(true);
}

void Tfrm_othertran::btn_okClick()
{
    SaveAndClose([this] {
        if (OpenMode == omNew && is_editing(ds_qxh))
            set_field(ds_qxh, "VTYPE", ComboBoxVTYPE->currentText().trimmed());
    });
}

QString Tfrm_othertran::SavedText(const QString &number) const
{
    return OpenMode == omNew ? QStringLiteral("OtherTran completed, Trans No: ") + number
                             : QStringLiteral("Edit Completed!");
}

#include "moc_othertran.cpp"
