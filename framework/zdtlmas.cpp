#include "framework/zdtlmas.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/client/server_clock.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/field_link.h"
#include "framework/zform.h"
#include "framework/widget_helpers.h"
#include "framework/record_edit_rules.h"
#include "framework/list_query_rules.h"
#include "dataaccess/document/document_unit_of_work.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Whatever is typed shows and is stored in capitals.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Hands the user code and the server time to a stamping dataset, whose own posts then stamp the audit
// columns; other datasets stamp through their rules.
void arm_stamps(TdbOClientDataset *ds, const QDateTime &now)
{
    if (auto *kw = qobject_cast<TKWClientDataset *>(ds)) {
        kw->setZUserCode(rvglobal1().UserCode());
        kw->setZUpdateDateTime(now);
    }
}

} // namespace

Tfrm_zdtlmas::Tfrm_zdtlmas(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    Panel_master = new QWidget(this);
    Panel_master->setObjectName(QStringLiteral("Panel_master"));
    m_form = new QFormLayout(Panel_master);
    layout->addWidget(Panel_master);
    layout->addStretch(1);
}

Tfrm_zdtlmas::~Tfrm_zdtlmas()
{
    disconnect_inner_widgets(this);
    FormClose();
}

// --- definition ---

void Tfrm_zdtlmas::bindControl(QWidget *control, const QString &fieldName, TdbOClientDataset *dataset,
                               int options)
{
    TdbOClientDataset *ds = dataset ? dataset : m_master;
    if (!ds)
        raise_error(QStringLiteral("Record-edit form: set the master dataset before binding ") + fieldName);
    if (control->objectName().isEmpty())
        control->setObjectName(QStringLiteral("Edit") + fieldName);
    bind_sized(control, ds, fieldName);
    if (options & Required)
        setRequired(fieldName);
    if (auto *edit = qobject_cast<QLineEdit *>(control); edit && (options & UpperCase))
        upperCaseInput(edit);
    if (options & ReadOnlyControl)
        set_show_only(control); // stays read-only whatever the link does when the dataset opens later
}

QLineEdit *Tfrm_zdtlmas::addEdit(const QString &fieldName, const QString &caption, int options)
{
    auto *edit = new QLineEdit(Panel_master);
    bindControl(edit, fieldName, nullptr, options);
    m_form->addRow(caption, edit);
    return edit;
}

QCheckBox *Tfrm_zdtlmas::addCheck(const QString &fieldName, const QString &caption, const QString &checked,
                                  const QString &unchecked)
{
    auto *check = new QCheckBox(caption, Panel_master);
    bindControl(check, fieldName);
    field_link_of(check)->setCheckValues(checked, unchecked);
    m_form->addRow(QString(), check);
    return check;
}

QComboBox *Tfrm_zdtlmas::addCombo(const QString &fieldName, const QString &caption, const QStringList &items,
                                  int options)
{
    auto *combo = new QComboBox(Panel_master);
    combo->setEditable(true);
    combo->addItems(items);
    bindControl(combo, fieldName, nullptr, options);
    m_form->addRow(caption, combo);
    return combo;
}

QPlainTextEdit *Tfrm_zdtlmas::addMemo(const QString &fieldName, const QString &caption, int options)
{
    auto *memo = new QPlainTextEdit(Panel_master);
    bindControl(memo, fieldName, nullptr, options);
    m_form->addRow(caption, memo);
    return memo;
}

void Tfrm_zdtlmas::upperCaseInput(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
}

bool Tfrm_zdtlmas::isRequiredField(const QString &fieldName) const
{
    return m_required.contains(fieldName.toUpper());
}

QString Tfrm_zdtlmas::masterText(const QString &fieldName) const
{
    if (!m_master || !m_master->Active() || m_master->CurrentRow() < 0 || fieldName.isEmpty())
        return QString();
    const TDataField *f = m_master->FindField(fieldName);
    return f ? f->asString() : QString();
}

void Tfrm_zdtlmas::enableBoundControls()
{
    enable_controls_by_fields(this, m_master);
    enable_controls_by_fields(Panel_master, m_master);
}

// --- settings of the command ---

void Tfrm_zdtlmas::LoadDocSettings(const QString &docId)
{
    DocID = docId;
    SystemGenerate = document_number_generation(docId);
}

void Tfrm_zdtlmas::rememberSettings(TdbOClientDataset *ds)
{
    if (!ds)
        return;
    for (const Saved &s : std::as_const(m_saved))
        if (s.ds == ds)
            return;
    m_saved.append(
        {ds, ds->Filter(), ds->OrderBy(), ds->ReadOnly(), ds->RemoteUpdate(), ds->CachedUpdates()});
}

void Tfrm_zdtlmas::restoreSettings()
{
    for (const Saved &s : std::as_const(m_saved)) {
        if (!s.ds)
            continue;
        s.ds->Close();
        s.ds->setCachedUpdates(false);
        s.ds->setCachedUpdates(s.cached);
        s.ds->setRemoteUpdate(s.remote);
        s.ds->setReadOnly(s.readOnly);
        s.ds->setFilter(s.filter);
        s.ds->setOrderBy(s.order);
    }
    m_saved.clear();
}

void Tfrm_zdtlmas::setEditing(TdbOClientDataset *ds, Tdostatus command)
{
    if (!ds)
        return;
    rememberSettings(ds);
    ds->Close();
    ds->setReadOnly(command == doView);
    // Changes wait in the client for the one request of the save.
    ds->setCachedUpdates(true);
}

void Tfrm_zdtlmas::SetupChildMode(Tdostatus Command)
{
    DtlStatus = Command;
    if (!m_master)
        raise_error(QStringLiteral("Record-edit form: no master dataset."));
    setEditing(m_master, Command);
    setEditing(m_detail, Command);
    switch (Command) {
    case doHelp:
        show_message_kind(QStringLiteral("Help"), mkInformation);
        break;
    case doInsert:
        OpenChildDatasets();
        m_master->Append();
        break;
    case doEdit:
        OpenChildDatasets();
        if (m_master->IsEmpty())
            raise_error(QStringLiteral("Record not found: ") + MasterFilter);
        m_master->Edit();
        break;
    case doCopy:
        CopyMaster();
        break;
    default:
        OpenChildDatasets();
        break;
    }
    if (Command == doInsert || Command == doEdit || Command == doCopy)
        enableBoundControls();
}

QString Tfrm_zdtlmas::linkCondition() const
{
    return row_condition(LinkFieldName, masterText(LinkFieldName));
}

void Tfrm_zdtlmas::openLines(const QString &condition)
{
    m_detail->Close();
    m_detail->setOrderBy(DetailOrderBy);
    m_detail->setFilter(condition);
    m_detail->Open();
}

void Tfrm_zdtlmas::OpenChildDatasets()
{
    m_master->Close();
    m_master->setFilter(MasterFilter);
    m_master->Open();
    if (m_detail && !LinkFieldName.isEmpty())
        openLines(linkCondition());
}

void Tfrm_zdtlmas::CopyMaster()
{
    m_master->Close();
    m_master->setFilter(MasterFilter);
    m_master->Open();
    if (m_master->IsEmpty())
        raise_error(QStringLiteral("Record not found: ") + MasterFilter);
    const QString oldKey = masterText(KeyFieldName);
    const QString sourceLink = LinkFieldName.isEmpty() ? QString() : linkCondition();

    rvglobal1().setPgmInCopyMode(QStringLiteral("Y"));
    // The new master row is not posted during the copy; its rules run at the save.
    const auto masterBeforePost = m_master->BeforePost;
    m_master->BeforePost = nullptr;
    auto restore = qScopeGuard([this, masterBeforePost] {
        rvglobal1().setPgmInCopyMode(QStringLiteral("N"));
        m_master->BeforePost = masterBeforePost;
    });

    copy_record_fields(*m_master, *m_master, QString(), true);
    CopyMasterFieldProcess();
    const QString newKey = masterText(KeyFieldName);
    CopyOtherDataset(oldKey, newKey);

    if (!m_detail || LinkFieldName.isEmpty())
        return;
    // The copied lines stay in the client until the save, which stores them with the new record: they
    // are posted locally (with their rules and stamps) and inserted then, under the saved record's key.
    m_detail->setCachedUpdates(false);
    m_detail->setRemoteUpdate(false);
    m_linesHeldLocally = true;
    openLines(QStringLiteral("1=2"));
    TdbOClientDataset *copy = lines_to_copy(*m_master, m_detail->ServerTableName(), sourceLink);
    auto closeCopy = qScopeGuard([copy] { copy->Close(); });
    if (qobject_cast<TKWClientDataset *>(m_detail))
        arm_stamps(m_detail, server_timestamp());
    copy->First();
    while (!copy->Eof()) {
        copy_record_fields(*copy, *m_detail, QString(), true);
        m_detail->FieldByName(LinkFieldName)->setValue(m_master->FieldByName(LinkFieldName)->value());
        CopyDetailFieldProcess();
        m_detail->Post();
        copy->Next();
    }
    m_detail->First();
}

// --- the hooks of the base ---

void Tfrm_zdtlmas::armAuditStamps()
{
    const QDateTime now = server_timestamp();
    arm_stamps(m_master, now);
    arm_stamps(m_detail, now);
}

void Tfrm_zdtlmas::DtlBeforePost()
{
    armAuditStamps();
}

bool Tfrm_zdtlmas::Valid_UserLevel()
{
    return !m_master || user_level_allows(*m_master);
}

void Tfrm_zdtlmas::checkUserLevel()
{
    if (!Valid_UserLevel())
        raise_error(user_level_message());
}

bool Tfrm_zdtlmas::Valid_doedit()
{
    checkUserLevel();
    return true;
}

bool Tfrm_zdtlmas::Valid_dodel()
{
    checkUserLevel();
    return true;
}

bool Tfrm_zdtlmas::Valid_dochgstatus()
{
    checkUserLevel();
    return true;
}

void Tfrm_zdtlmas::DtlCancel()
{
    if (m_master && m_master->Active())
        m_master->Cancel();
    clearHeld();
}

// --- what the record's save sends besides its rows ---

QStringList Tfrm_zdtlmas::HeldStatements() const
{
    QStringList statements;
    for (const HeldPiece &piece : m_held)
        statements += piece.statements;
    return statements;
}

void Tfrm_zdtlmas::holdStatements(const QStringList &statements, const QString &key)
{
    if (!key.isEmpty()) {
        for (auto it = m_held.begin(); it != m_held.end();) {
            if (it->key == key)
                it = m_held.erase(it);
            else
                ++it;
        }
    }
    if (!statements.isEmpty())
        m_held.append({key, statements});
}

void Tfrm_zdtlmas::clearHeld()
{
    m_held.clear();
    m_remarkDrafts.clear();
    m_imageDrafts.clear();
}

// --- storing ---

void Tfrm_zdtlmas::store(const QStringList &first)
{
    // A refused save keeps what was typed and queued, so that the corrected save sends it again.
    TDocumentUnitOfWork work(*m_master);
    work.Add(HeldStatements());
    work.Add(first);
    work.AddPending(*m_master);
    if (m_detail && m_detail->Active()) {
        if (m_linesHeldLocally)
            work.Add(insert_statements_of_rows(*m_detail)); // the lines of a copy
        else
            work.AddPending(*m_detail);
    }
    work.Commit();
    if (m_detail)
        m_detail->CommitUpdates(); // a copy's lines went as inserts of their rows
    clearHeld();
}

void Tfrm_zdtlmas::SaveMaster()
{
    if (QWidget *focused = focusWidget()) {
        if (TFieldLink *link = field_link_of(focused))
            link->updateRecord();
    }
    if (m_master->State() == TDataSetState::dsBrowse)
        m_master->Edit();
    m_postRefused = false;
    const bool inserting = m_master->State() == TDataSetState::dsInsert;
    // The master is posted by the save alone, so its queue holds this post only and can be put back.
    const bool ownQueue = !m_master->UpdatesPending();
    QVariantList posted;
    const auto afterPost = m_master->AfterPost;
    m_master->AfterPost = [&posted, afterPost](TdbOClientDataset &ds) {
        if (ds.CurrentRow() >= 0)
            posted = ds.RowValues(ds.CurrentRow()); // with what the checks and stamps wrote
        if (afterPost)
            afterPost(ds);
    };
    try {
        DtlBeforePost();
        m_master->Post();
        m_master->AfterPost = afterPost;
        // Lines of a copy follow the key the record is saved under, which the user may have typed.
        if (m_linesHeldLocally && m_detail->Active()) {
            const QVariant link = m_master->FieldByName(LinkFieldName)->value();
            m_detail->CheckBrowseMode();
            for (int row = 1; row <= m_detail->RecordCount(); ++row) {
                m_detail->setRecNo(row);
                m_detail->Edit();
                m_detail->FieldByName(LinkFieldName)->setValue(link);
                m_detail->Post();
            }
        }
        store({});
    } catch (...) {
        m_master->AfterPost = afterPost;
        // Refused by the server: the record goes back to the state it was saved from, with what it
        // holds, so that the corrected save sends it once, and not the refused statement again.
        if (ownQueue && !posted.isEmpty()) {
            try {
                put_back_refused_post(*m_master, inserting, posted);
                m_postRefused = true;
            } catch (const AppError &) {
                // the server's refusal below is what the user must read
            }
        }
        throw;
    }
    UpdateAllCacheDataset();
    const QString key = masterText(KeyFieldName);
    if (!key.isEmpty())
        SavedKeyValue = key;
}

void Tfrm_zdtlmas::DeleteMaster()
{
    // The lines go in the same request: a record is never deleted without them.
    QStringList lines;
    if (m_detail && !LinkFieldName.isEmpty() && !m_detail->ServerTableName().isEmpty())
        lines << delete_lines_statement(m_detail->ServerTableName(), linkCondition());
    m_master->Delete();
    store(lines);
    UpdateAllCacheDataset();
}

void Tfrm_zdtlmas::CancelMasterStatus()
{
    m_master->Edit();
    m_master->FieldByName(QStringLiteral("STATUS"))->setAsString(QStringLiteral("X"));
    // the status and the audit stamp only: a record is cancelled as it stands, without the save's checks
    armAuditStamps();
    m_master->Post();
    store({});
    UpdateAllCacheDataset();
}

void Tfrm_zdtlmas::PrivateFormActivate()
{
    if (!m_master || !m_master->Active())
        return;
    if (InsertFocusControl && m_master->State() == TDataSetState::dsInsert) {
        if (InsertFocusControl->isEnabled() && InsertFocusControl->isVisible())
            InsertFocusControl->setFocus();
        else if (EditFocusControl)
            focus_control(EditFocusControl);
    }
    if (EditFocusControl && m_master->State() == TDataSetState::dsEdit)
        focus_control(EditFocusControl);
}

void Tfrm_zdtlmas::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    restoreSettings();
}

void Tfrm_zdtlmas::PrepareDocNoFields(QLineEdit *NumberEdit, QComboBox *PrefixCombo, const QString &docId,
                                      TdbOClientDataset *DataSet)
{
    if (!DataSet || DataSet->State() != TDataSetState::dsInsert) {
        set_control_enabled(NumberEdit, false);
        PrefixCombo->setVisible(false);
        return;
    }
    const QStringList prefixes = document_prefixes(docId);
    PrefixCombo->clear();
    PrefixCombo->addItems(prefixes);
    TFieldLink *link = field_link_of(PrefixCombo);
    TDataField *field = link ? link->field() : nullptr;
    if (field && !field->asString().isEmpty()) {
        PrefixCombo->setCurrentIndex(PrefixCombo->findText(field->asString()));
    } else if (field && !prefixes.isEmpty()) {
        // A document without prefixes leaves the field empty: the number then has none.
        field->setAsString(prefixes.first());
        PrefixCombo->setCurrentIndex(0);
    }
    set_control_enabled(NumberEdit, SystemGenerate == QLatin1String("N"));
    set_control_enabled(PrefixCombo, true);
}

#include "moc_zdtlmas.cpp"
