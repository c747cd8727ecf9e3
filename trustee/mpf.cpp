#include "trustee/mpf.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/lookup_picker.h"
#include "framework/upper_case_input.h"
#include "framework/widget_helpers.h"
#include "trustee/case_number_rules.h"
#include "trustee/jobcase_rules.h"
#include "trustee/mpf_rules.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

Tfrm_mpf::Tfrm_mpf(QWidget *parent)
    : Tfrm_trusteedocument(mpf_document(), parent)
{
    setWindowTitle(QStringLiteral("MPF"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // A scheme header has no number of its own.
    lbl_VTXNO->setVisible(false);
    Edit_VTXNO->setVisible(false);
    cb_Auto->setChecked(false);

    auto *header = new QGridLayout;
    editCaseNo = upper_case_input(line_edit(P_Master, "editCaseNo", 15));
    editCaseNoBtn = new QToolButton(P_Master);
    editCaseNoBtn->setObjectName(QStringLiteral("editCaseNoBtn"));
    editCaseNoBtn->setText(QStringLiteral("&2"));
    editCaseNoBtn->setToolTip(QStringLiteral("Job Case Search"));
    editCOURTNO = line_edit(P_Master, "editCOURTNO", 15);
    editCLIENTNAME = line_edit(P_Master, "editCLIENTNAME", 60);
    set_show_only(editCLIENTNAME);
    auto *caseRow = new QHBoxLayout;
    caseRow->addWidget(editCaseNo);
    caseRow->addWidget(editCaseNoBtn);
    header->addWidget(new QLabel(QStringLiteral("Case No."), P_Master), 0, 0);
    header->addLayout(caseRow, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("HCB No. "), P_Master), 0, 2);
    header->addWidget(editCOURTNO, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("Client Name "), P_Master), 1, 0);
    header->addWidget(editCLIENTNAME, 1, 1, 1, 3);
    header->setColumnStretch(1, 1);
    header->setColumnStretch(3, 1);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    lblbankname = new TClickLabel(QStringLiteral("Bank Name "), P_Detail, [this] {
        if (ComboBoxBANKNAME->isEnabled())
            lblbanknameClick();
    });
    lblbankname->setObjectName(QStringLiteral("lblbankname"));
    ComboBoxBANKNAME = new QComboBox(P_Detail);
    ComboBoxBANKNAME->setObjectName(QStringLiteral("ComboBoxBANKNAME"));
    ComboBoxBANKNAME->setEditable(false);
    editBANKNAME = line_edit(P_Detail, "editBANKNAME", 100);
    editBANKNAME->setVisible(false);
    editADDRESS1 = line_edit(P_Detail, "editADDRESS1", 60);
    editADDRESS2 = line_edit(P_Detail, "editADDRESS2", 60);
    editADDRESS3 = line_edit(P_Detail, "editADDRESS3", 60);
    editCONTACT = line_edit(P_Detail, "editCONTACT", 20);
    editTEL = line_edit(P_Detail, "editTEL", 20);
    editFAX = line_edit(P_Detail, "editFAX", 20);
    for (QLineEdit *hidden : {editADDRESS1, editADDRESS2, editADDRESS3, editCONTACT, editTEL, editFAX})
        hidden->setVisible(false);
    editSCHEMENAME = line_edit(P_Detail, "editSCHEMENAME", 100);
    editSCHEMENO = line_edit(P_Detail, "editSCHEMENO", 60);
    editYOURREF = line_edit(P_Detail, "editYOURREF", 60);
    auto *lines = new QGridLayout(P_Detail);
    lines->addWidget(lblbankname, 0, 0);
    lines->addWidget(ComboBoxBANKNAME, 0, 1);
    lines->addWidget(new QLabel(QStringLiteral("Scheme Name "), P_Detail), 1, 0);
    lines->addWidget(editSCHEMENAME, 1, 1);
    lines->addWidget(new QLabel(QStringLiteral("Scheme No ."), P_Detail), 2, 0);
    lines->addWidget(editSCHEMENO, 2, 1);
    lines->addWidget(new QLabel(QStringLiteral("Your Ref"), P_Detail), 3, 0);
    lines->addWidget(editYOURREF, 3, 1);
    lines->setColumnStretch(1, 1);
    lines->setRowStretch(4, 1);

    connect(editCaseNoBtn, &QToolButton::clicked, this, guarded(this, [this] { editCaseNoBtnClick(); }));
    // Enter in a number looks the case up (the edit has written the number into its field by then).
    connect(editCaseNo, &QLineEdit::returnPressed, this, guarded(this, [this] { editCaseNoKeyDown(); }));
    connect(editCOURTNO, &QLineEdit::returnPressed, this, guarded(this, [this] { editCOURTNOKeyDown(); }));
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
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work,
                     mpf_receiver_list_sql());
    const QSignalBlocker quiet(ComboBoxBANKNAME);
    ComboBoxBANKNAME->clear();
    m_inactiveShown.clear();
    ComboBoxBANKNAME->addItem(QString());
    if (work.hasRows())
        for (work.First(); !work.Eof(); work.Next())
            ComboBoxBANKNAME->addItem(work.Field(0)->asString().trimmed());
}

void Tfrm_mpf::Prepare_screen()
{
    ensureFormCreated();
    LoadReceivers();
    Tfrm_trusteedocument::Prepare_screen();
    // The list's titles carry no highlight.
    setup_grid_columns(grid_detail, QStringLiteral("Seq,Bank Name,Scheme Name,Scheme No.,Your Ref"),
                       QStringLiteral("iseq,bankname:150,SchemeName:100,SchemeNo:60,YourRef:60"), QString());
    SetLineEditorsEnabled(false);
    UpdateActions();
    if (Editing())
        editCaseNo->setFocus();
}

void Tfrm_mpf::BindControls()
{
    bind_field(editCaseNo, ds_qxh, QStringLiteral("CASENO"));
    bind_field(editCOURTNO, ds_qxh, QStringLiteral("COURTNO"));
    bind_field(editCLIENTNAME, ds_qxh, QStringLiteral("CLIENTNAME"));
    bind_field(editBANKNAME, ds_qxl, QStringLiteral("BANKNAME"));
    const std::pair<QLineEdit *, const char *> copied[] = {
        {editADDRESS1, "ADDRESS1"}, {editADDRESS2, "ADDRESS2"}, {editADDRESS3, "ADDRESS3"},
        {editCONTACT, "CONTACT"},   {editTEL, "TEL"},           {editFAX, "FAX"},
    };
    for (const auto &[edit, field] : copied)
        bind_field(edit, ds_qxl, QString::fromLatin1(field));
    bind_field(editSCHEMENAME, ds_qxl, QStringLiteral("SCHEMENAME"));
    bind_field(editSCHEMENO, ds_qxl, QStringLiteral("SCHEMENO"));
    bind_field(editYOURREF, ds_qxl, QStringLiteral("YOURREF"));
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
    const QString bank = ComboBoxBANKNAME->currentText().trimmed();
    set_field(ds_qxl, "BANKNAME", bank);
    for (const QString &column : mpf_receiver_columns())
        set_field(ds_qxl, column.toLatin1().constData(), QString());
    if (bank.isEmpty())
        return;
    RoutineDataset work;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &work, mpf_receiver_sql(bank));
    if (!work.hasRows()) {
        // made inactive by another workstation since the list was read: not taken, and no longer offered
        set_field(ds_qxl, "BANKNAME", QString());
        LoadReceivers();
        return;
    }
    for (const QString &column : mpf_receiver_columns())
        set_field(ds_qxl, column.toLatin1().constData(), work.firstText(column.toLower()).trimmed());
}

void Tfrm_mpf::lblbanknameClick()
{
    if (!Editing() || !Session().LineOpen())
        return;
    lookup_picker(QStringLiteral("Bank Name Search"), QStringLiteral("MPFBANK"), QStringLiteral("bankname"),
                  QStringLiteral("STATUS='O'"), editBANKNAME);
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
