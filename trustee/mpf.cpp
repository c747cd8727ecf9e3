#include "trustee/mpf.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/lookup_picker.h"
#include "trustee/case_number_rules.h"
#include "trustee/jobcase_rules.h"
#include "trustee/mpf_rules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>

Tfrm_mpf::Tfrm_mpf(QWidget *parent)
    : Tfrm_trusteedocument(mpf_document(), parent)
{
    setWindowTitle(QStringLiteral("MPF"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // A scheme header has no number of its own to draw.
    cb_Auto->setChecked(false);

    QWidget *h = P_Master;
    LayRows(h, {{"Case No.", editCaseNo = CaseNoField(h),
                 editCaseNoBtn = CaseButton(h, [this] { editCaseNoBtnClick(); }), "HCB No. ",
                 editCOURTNO = TextField(h, "editCOURTNO", "COURTNO")},
                {"Client Name ", {editCLIENTNAME = ShownField(h, "editCLIENTNAME", "CLIENTNAME"), 4}}});

    QWidget *l = P_Detail;
    LayRows(l,
            {{lblbankname = new TClickLabel(QStringLiteral("Bank Name "), l, [this] { lblbanknameClick(); }),
              ComboBoxBANKNAME = ChoiceBox(l, "ComboBoxBANKNAME", {})},
             {"Scheme Name ", editSCHEMENAME = TextField(l, "editSCHEMENAME", "SCHEMENAME")},
             {"Scheme No .", editSCHEMENO = TextField(l, "editSCHEMENO", "SCHEMENO")},
             {"Your Ref", editYOURREF = TextField(l, "editYOURREF", "YOURREF")}});
    lblbankname->setObjectName(QStringLiteral("lblbankname"));
    // The receiver's name, address and contact stay on the line out of sight; the picker writes the name.
    const std::pair<QLineEdit **, const char *> kept[] = {
        {&editBANKNAME, "BANKNAME"}, {&editADDRESS1, "ADDRESS1"}, {&editADDRESS2, "ADDRESS2"},
        {&editADDRESS3, "ADDRESS3"}, {&editCONTACT, "CONTACT"},   {&editTEL, "TEL"},
        {&editFAX, "FAX"},
    };
    for (const auto &[edit, field] : kept)
        (*edit = TextField(l, ("edit" + QByteArray(field)).constData(), field))->setVisible(false);

    OnEnter(editCaseNo, [this] { editCaseNoKeyDown(); });
    OnEnter(editCOURTNO, [this] { editCOURTNOKeyDown(); });
    connect(ComboBoxBANKNAME, &QComboBox::currentIndexChanged, this,
            guarded(this, [this] { ComboBoxBANKNAMEChange(); }));
}

Tfrm_mpf::~Tfrm_mpf() = default;

const TDocumentDefinition &Tfrm_mpf::Definition() const
{
    return mpf_document();
}

void Tfrm_mpf::LoadReceivers()
{
    const QStringList receivers = mpf_active_receivers();
    const QSignalBlocker quiet(ComboBoxBANKNAME);
    ComboBoxBANKNAME->clear();
    m_inactiveShown.clear();
    ComboBoxBANKNAME->addItem(QString());
    ComboBoxBANKNAME->addItems(receivers);
}

void Tfrm_mpf::Prepare_screen()
{
    ensureFormCreated();
    LoadReceivers();
    Tfrm_trusteedocument::Prepare_screen();
    // The list's titles carry no highlight.
    setup_grid_columns(grid_detail, mpf_grid_titles(), mpf_grid_fields(), QString());
    SetLineEditorsEnabled(false);
    UpdateActions();
    if (Editing())
        editCaseNo->setFocus();
}

void Tfrm_mpf::SetViewMode()
{
    for (QWidget *w : {static_cast<QWidget *>(editCaseNo), static_cast<QWidget *>(editCOURTNO),
                       static_cast<QWidget *>(editCaseNoBtn)}) {
        w->setEnabled(false);
        w->setStyleSheet(kGrey);
    }
}

void Tfrm_mpf::SetLineEditorsEnabled(bool on)
{
    ComboBoxBANKNAME->setEnabled(on);
    for (QLineEdit *e : {editSCHEMENAME, editSCHEMENO, editYOURREF}) {
        e->setEnabled(on);
        e->setStyleSheet(on ? kWhite : kGrey);
    }
}

void Tfrm_mpf::FocusFirstLineEditor()
{
    // the list shows the opened line's receiver before the clerk can choose another
    ShowLineReceiver();
    ComboBoxBANKNAME->setFocus();
}

void Tfrm_mpf::LineEditStarted()
{
    // The list page hid whatever had the focus; the opened line takes the typing from its first editor.
    FocusFirstLineEditor();
}

QWidget *Tfrm_mpf::HeaderRemarkEdit() const
{
    return editYOURREF;
}

void Tfrm_mpf::UpdateActions()
{
    if (DetailShown())
        ShowLineReceiver();
}

void Tfrm_mpf::ShowLineReceiver()
{
    if (!ds_qxl || !ds_qxl->Active() || ds_qxl->IsEmpty())
        return;
    const QString bank = field_trimmed(ds_qxl, "BANKNAME");
    const QSignalBlocker quiet(ComboBoxBANKNAME);
    // A receiver made inactive since a line named it shows on that line alone, as an entry nobody can
    // choose: another line, new or changed, may take only active receivers.
    if (!m_inactiveShown.isEmpty() && m_inactiveShown != bank) {
        const int stale = ComboBoxBANKNAME->findText(m_inactiveShown);
        if (stale > 0)
            ComboBoxBANKNAME->removeItem(stale);
        m_inactiveShown.clear();
    }
    int at = ComboBoxBANKNAME->findText(bank);
    if (at < 0) {
        ComboBoxBANKNAME->addItem(bank);
        at = ComboBoxBANKNAME->count() - 1;
        if (auto *items = qobject_cast<QStandardItemModel *>(ComboBoxBANKNAME->model()))
            items->item(at)->setEnabled(false);
        m_inactiveShown = bank;
    }
    ComboBoxBANKNAME->setCurrentIndex(at);
}

void Tfrm_mpf::ComboBoxBANKNAMEChange()
{
    if (!Editing() || !Session().LineOpen())
        return;
    // A receiver made inactive by another workstation since the list was read is no longer offered.
    if (!mpf_take_receiver(Session(), ComboBoxBANKNAME->currentText()))
        LoadReceivers();
}

void Tfrm_mpf::lblbanknameClick()
{
    if (!ComboBoxBANKNAME->isEnabled() || !Editing() || !Session().LineOpen())
        return;
    lookup_picker(QStringLiteral("Bank Name Search"), QStringLiteral("MPFBANK"), QStringLiteral("bankname"),
                  mpf_receiver_pick_condition(), editBANKNAME);
    // the picker writes into the hidden edit only; the choice below stores it with the receiver's columns
    const QString picked = editBANKNAME->text().trimmed();
    LoadReceivers();
    const int at = ComboBoxBANKNAME->findText(picked);
    // the choice runs as if made in the list: the receiver's columns follow
    ComboBoxBANKNAME->setCurrentIndex(-1);
    ComboBoxBANKNAME->setCurrentIndex(at >= 0 ? at : 0);
}

void Tfrm_mpf::FillCase(bool byCourtNo)
{
    if (!Editing() || !is_editing(ds_qxh))
        return;
    CommitEditors();
    const QString value = byCourtNo ? field_trimmed(ds_qxh, "COURTNO") : field_trimmed(ds_qxh, "CASENO");
    if (value.isEmpty())
        return;
    const TJobCase found = find_jobcase(byCourtNo ? TJobCaseKey::CourtNo : TJobCaseKey::CaseNo, value);
    if (byCourtNo)
        set_field(ds_qxh, "CASENO", found.CaseNo);
    else
        set_field(ds_qxh, "COURTNO", found.CourtNo);
    set_field(ds_qxh, "CLIENTNAME", found.ClientName);
}

void Tfrm_mpf::editCaseNoBtnClick()
{
    if (!Editing())
        return;
    PickCase(editCaseNo, ds_qxh, "CASENO");
    FillCase(false);
}

void Tfrm_mpf::editCaseNoKeyDown()
{
    FillCase(false);
}

void Tfrm_mpf::editCOURTNOKeyDown()
{
    FillCase(true);
}

void Tfrm_mpf::btn_okClick()
{
    try {
        SaveAndClose([this] {
            // With a line open the case is checked first; the refusal leaves the open line as it is.
            if (DetailShown())
                mpf_check_case(field_trimmed(ds_qxh, "CASENO"), field_trimmed(ds_qxh, "COURTNO"));
        });
    } catch (const AppError &e) {
        // another workstation may store a header of the case between the check and this save
        const QString told = mpf_save_refusal(e.message());
        if (told == e.message())
            throw;
        raise_error(told);
    }
}

#include "moc_mpf.cpp"
