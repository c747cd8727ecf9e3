/*
 * Screen of the other-transaction voucher: a header with book date, type, total and description
 * above a line editor for each case. The constructor lays out both panels and binds the editors to
 * the fields of ds_qxh (header) and ds_qxl (lines); the overrides here are the hooks the base
 * document screen calls while it opens, edits and saves. The type is written to the header when it
 * is chosen for a new voucher and again just before saving. Pressing Enter in a case or HCB
 * number, or picking a case, fills the rest of a new line from the case found.
 */
#include "trustee/othertran.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/upper_case_input.h"
#include "trustee/jobcase_rules.h"
#include "trustee/othertran_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

Tfrm_othertran::Tfrm_othertran(QWidget *parent)
    : Tfrm_trusteedocument(othertran_document(), parent)
{
    setWindowTitle(QStringLiteral("Other Transaction"));
    // The prefix stands beside the number, both drawn by the save.
    Edit_PREFIXID->setVisible(true);

    QWidget *h = P_Master;
    QGridLayout *header = LayRows(
        h, {{"Book Date :", editBOOKDATE = DateField(h, "editBOOKDATE", "BOOKDATE"),
             "Type :", ComboBoxVTYPE = ChoiceBox(h, "ComboBoxVTYPE", othertran_types()), "Total Amount :",
             editAMOUNT = NumberField(h, "editAMOUNT", "AMOUNT", QStringLiteral(",0.00;-,0.00"))},
            {"Description :", {editREMARKH = TextField(h, "editREMARKH", "REMARK"), 5}}});
    // The header total is shown only and cannot be typed into.
    editAMOUNT->setEnabled(false);
    // The description picked from a list stands where the typed one does; the type shows one of them.
    header->addWidget(ComboBoxREMARKH = ChoiceBox(h, "ComboBoxREMARKH", {}), 1, 1, 1, 5);
    // The edit and the combo are both bound to REMARK, so whichever one is visible writes the same
    // header field; ShowDescriptionControl decides which one that is.
    BindField(ComboBoxREMARKH, QStringLiteral("REMARK"));
    ComboBoxREMARKH->setVisible(false);

    QWidget *l = P_Detail;
    LayRows(l, {{"Seq :", {editISEQ = TextField(l, "editISEQ", "ISEQ"), 2}},
                {"Case No.:", editCaseNo = CaseNoField(l),
                 editCaseNoBtn = CaseButton(l, [this] { editCaseNoBtnClick(); })},
                {"HCB No. :", {editCOURTNO = TextField(l, "editCOURTNO", "COURTNO"), 2}},
                {"Client Name :", {editCLIENTNAME = ShownField(l, "editCLIENTNAME", "CLIENTNAME"), 2}},
                {"Balance Avaliable :", {editBALAMT = NumberField(l, "editBALAMT", "BALAMT", {}, true), 2}},
                {"Acc Amt :", {editACCAMT = NumberField(l, "editACCAMT", "ACCAMT", {}, true), 2}},
                {"Amount :", {editLAMOUNT = NumberField(l, "editLAMOUNT", "AMOUNT"), 2}},
                {lblPAYTO = LookupLabel("PAYTOID"), LookupPAYTOID = LookupBox("PAYTOID"),
                 editPAYTOID = upper_case_input(TextField(l, "editPAYTOID", "PAYTOID"))},
                {"Cheque No :", {editCHEQUENO = TextField(l, "editCHEQUENO", "CHEQUENO"), 2}},
                {"Remark :", {editLREMARK = TextField(l, "editLREMARK", "REMARK"), 2}}});
    // The sequence number is shown only.
    editISEQ->setEnabled(false);
    LookupPAYTOID->setMinimumWidth(200);

    OnEnter(editCaseNo, [this] { editCaseNoKeyDown(); });
    OnEnter(editCOURTNO, [this] { editCOURTNOKeyDown(); });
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
        // Blocking signals keeps the clear and refill of the list from emitting index changes
        // while it is rebuilt.
        const QSignalBlocker quiet(ComboBoxREMARKH);
        ComboBoxREMARKH->clear();
        ComboBoxREMARKH->addItems(othertran_misc_descriptions());
    }
    Tfrm_trusteedocument::Prepare_screen();
    {
        const QSignalBlocker quiet(ComboBoxVTYPE);
        // A new voucher starts with no type (index -1). An existing one shows its stored VTYPE,
        // trimmed; if that text is not in the list, findText gives -1 and the combo stays blank.
        // The blocker stops ComboBoxVTYPEChange from writing the value back.
        ComboBoxVTYPE->setCurrentIndex(
            OpenMode == omNew ? -1 : ComboBoxVTYPE->findText(field_trimmed(ds_qxh, "VTYPE")));
    }
    // Line editors start locked; the base screen turns them on through SetLineEditorsEnabled when
    // a line is opened.
    SetLineEditorsEnabled(false);
    ShowDescriptionControl();
    UpdateActions();
}

void Tfrm_othertran::ComboBoxVTYPEChange()
{
    // The choice is taken only by a new voucher whose header is in edit state; in edit or view
    // mode it is ignored.
    if (OpenMode != omNew || !is_editing(ds_qxh))
        return;
    set_field(ds_qxh, "VTYPE", ComboBoxVTYPE->currentText().trimmed());
    ShowDescriptionControl();
}

void Tfrm_othertran::ShowDescriptionControl()
{
    // Only one of the two description controls is visible at a time.
    const bool list = othertran_description_is_list(ComboBoxVTYPE->currentText());
    editREMARKH->setVisible(!list);
    ComboBoxREMARKH->setVisible(list);
}

void Tfrm_othertran::UpdateActions()
{
    // The type is chosen for a new voucher before its first line and stays with its lines.
    const bool free = OpenMode == omNew && !DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty();
    // Every condition must hold. For example, once a first line is posted, ds_qxl is no longer
    // empty and the combo greys out for the rest of the voucher.
    ComboBoxVTYPE->setEnabled(free);
    ComboBoxVTYPE->setStyleSheet(free ? kWhite : kGrey);
}

void Tfrm_othertran::SetViewMode()
{
    // View mode only greys these header controls; it does not disable them here.
    for (QWidget *w : {static_cast<QWidget *>(editBOOKDATE), static_cast<QWidget *>(ComboBoxVTYPE),
                       static_cast<QWidget *>(editREMARKH), static_cast<QWidget *>(ComboBoxREMARKH)})
        w->setStyleSheet(kGrey);
}

void Tfrm_othertran::SetLineEditorsEnabled(bool on)
{
    // Client name, balance and account amount are absent from this list, because they stay
    // read-only and are filled from the case.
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
    // The case-related editors are locked first, and then the focus goes to the amount.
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
    // Only a new line under an open edit is filled; a kept line keeps its case, as LineEditStarted
    // enforces.
    if (!Editing() || !Session().LineOpen() || Session().LineMode() != TDocumentSession::lmNew)
        return;
    // Committing first moves the typed number into ds_qxl so that field_trimmed reads it and not
    // the stale field value.
    CommitEditors();
    const QString value = byCourtNo ? field_trimmed(ds_qxl, "COURTNO") : field_trimmed(ds_qxl, "CASENO");
    // An empty number leaves the line as it is, with no lookup.
    if (value.isEmpty())
        return;
    // The same function looks the case up either by HCB number or by case number, and hands the
    // result to othertran_take_case with the session.
    othertran_take_case(Session(),
                        find_jobcase(byCourtNo ? TJobCaseKey::CourtNo : TJobCaseKey::CaseNo, value));
    FocusAmount();
}

void Tfrm_othertran::editCaseNoBtnClick()
{
    // The same guard as FillCase, so the picker is not shown when no new line is open.
    if (!Editing() || !Session().LineOpen() || Session().LineMode() != TDocumentSession::lmNew)
        return;
    // The picked case number is written into CASENO, and then the line is filled as if Enter had
    // been pressed.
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
        // For a new voucher still in edit, the type shown is written into the header once more, so
        // the saved VTYPE is the one in the combo.
        if (OpenMode == omNew && is_editing(ds_qxh))
            set_field(ds_qxh, "VTYPE", ComboBoxVTYPE->currentText().trimmed());
    });
}

QString Tfrm_othertran::SavedText(const QString &number) const
{
    // The voucher number appears in the message only for a new voucher.
    return OpenMode == omNew ? QStringLiteral("OtherTran completed, Trans No: ") + number
                             : QStringLiteral("Edit Completed!");
}

#include "moc_othertran.cpp"
