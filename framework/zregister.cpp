/*
 * Implements the register screen base. It places labelled controls on P_Main, enables and binds
 * them from the master dataset's state, and runs the insert, copy and save steps of the
 * detail-master base. Prepare_screen runs the base's preparation first, then the binding rule,
 * then the insert defaults. On save, the screen's CheckRecord runs, and for an insert the code
 * check follows. If the server then refuses an insert, the refusal is reported as the code's
 * ExistsMessage when that code now exists.
 */
#include "framework/zregister.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// False for a null dataset, so callers need no null check of their own.
bool is_editing(const TdbOClientDataset *ds)
{
    return ds && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
}

} // namespace

Tfrm_zregister::Tfrm_zregister(const TRegisterCode &code, QWidget *parent)
    : Tfrm_zdtlmas(parent)
    , m_code(code)
{
    // P_Main is the base's master panel under another name; every control is placed on it.
    P_Main = Panel_master;
    P_Main->setObjectName(QStringLiteral("P_Main"));
    setRequired(m_code.Field);
    for (const QString &field : std::as_const(m_code.RequiredFields))
        setRequired(field);
}

int Tfrm_zregister::tag_of(const QWidget *control)
{
    // A control without a Tag property gives 0, because an invalid QVariant converts to 0; place
    // sets the property only for a non-zero tag.
    return control ? control->property("Tag").toInt() : 0;
}

bool Tfrm_zregister::Editable() const
{
    return is_editing(MasterDataSet());
}

// --- the definition ---

QLabel *Tfrm_zregister::place(QWidget *control, const QString &name, const QString &caption, int tag)
{
    control->setParent(P_Main);
    control->setObjectName(name);
    if (tag)
        control->setProperty("Tag", tag);
    auto *label = new QLabel(caption, P_Main);
    // The label's name comes from the control's name, e.g. "lbl_CName" for "Edit_CName". setBuddy
    // lets a mnemonic in the caption move focus to the control.
    label->setObjectName(QStringLiteral("lbl_") + control_field_name(name));
    label->setBuddy(control);
    masterLayout()->addRow(label, control);
    return label;
}

QLineEdit *Tfrm_zregister::addTextEdit(const QString &name, const QString &caption, bool upperCase, int tag)
{
    auto *edit = new QLineEdit(P_Main);
    if (upperCase)
        upperCaseInput(edit);
    place(edit, name, caption, tag);
    return edit;
}

TKWDBCurrencyEdit *Tfrm_zregister::addNumberEdit(const QString &name, const QString &caption, int decimals,
                                                 int tag)
{
    auto *edit = new TKWDBCurrencyEdit(P_Main);
    // More than two decimals selects the format with two optional extra digits; 0, 1 or 2 decimals
    // all use the fixed two-digit format.
    edit->setDisplayFormat(decimals > 2 ? QStringLiteral(",0.00##;-,0.00##")
                                        : QStringLiteral(",0.00;-,0.00"));
    edit->setRange(-1e12, 1e12);
    place(edit, name, caption, tag);
    return edit;
}

QDateEdit *Tfrm_zregister::addDateEdit(const QString &name, const QString &caption, const QString &fieldName)
{
    auto *edit = new TKWcxDBDateEdit(P_Main);
    // Tagged BoundTag but bound right here: the binding rule never binds date edits, and while
    // binding by name is on it does not enable or disable them either.
    place(edit, name, caption, BoundTag);
    edit->setDataField(MasterDataSet(), fieldName);
    // the date goes into its field at once, not only when the edit is left
    connect(edit, &QDateEdit::dateTimeChanged, this, [edit] {
        // Only a link that reports a change writes the record; run_guarded handles an error from
        // that write inside the signal.
        if (TFieldLink *link = field_link_of(edit); link && link->isModified())
            run_guarded([link] { link->updateRecord(); });
    });
    return edit;
}

QCheckBox *Tfrm_zregister::addStatusCheck()
{
    check_Status = new QCheckBox(QStringLiteral("状态（打勾为无效）"), P_Main);
    check_Status->setObjectName(QStringLiteral("check_Status"));
    check_Status->setProperty("Tag", BoundTag);
    bind_field(check_Status, MasterDataSet(), QStringLiteral("STATUS"));
    // Prepare_screen sets the tick from STATUS in the same way, so the two mappings must agree.
    field_link_of(check_Status)->setCheckValues(QStringLiteral("X"), QStringLiteral("O"));
    // The empty label puts the box in the value column.
    masterLayout()->addRow(QString(), check_Status);
    return check_Status;
}

void Tfrm_zregister::setCodeAndNameEdits(QLineEdit *code, QWidget *name)
{
    CodeEdit = code;
    NameEdit = name;
    // The code edit takes focus on insert and the name edit on edit.
    InsertFocusControl = code;
    EditFocusControl = name;
}

void Tfrm_zregister::setMasterField(const char *field, const QVariant &value)
{
    set_field(*MasterDataSet(), field, value);
}

// --- the hooks ---

void Tfrm_zregister::applyBindingRule()
{
    TdbOClientDataset *ds = MasterDataSet();
    const bool editable = Editable();
    // Only direct children of P_Main are covered; a control inside a nested panel is neither
    // enabled nor bound here.
    const QList<QWidget *> controls = P_Main->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (tag_of(control) != BoundTag)
            continue;
        // Line edits and combo boxes are enabled through set_control_enabled, double spin boxes
        // and check boxes through setEnabled, and date edits only while binding by name is off.
        const bool coloured = qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control);
        const bool plain = qobject_cast<QDoubleSpinBox *>(control) || qobject_cast<QCheckBox *>(control);
        if (coloured)
            set_control_enabled(control, editable);
        else if (plain || (!m_bindByName && qobject_cast<QDateEdit *>(control)))
            control->setEnabled(editable);
        // Binding is skipped when binding by name is off, for other kinds of control, and for
        // controls that already have a link, so a screen's own binding wins and repeated calls
        // never bind twice.
        if (!m_bindByName || !(coloured || plain) || field_link_of(control))
            continue;
        const QString field = control_field_name(control->objectName());
        if (field.isEmpty())
            continue;
        // a control named after a column the table lacks is a fault of the screen, not of the data
        ds->FieldByName(field);
        bind_sized(control, ds, field);
    }
}

void Tfrm_zregister::Prepare_screen()
{
    // The base prepares first; the binding rule then reads the dataset state that results.
    Tfrm_zdtlmas::Prepare_screen();
    applyBindingRule();
    TdbOClientDataset *ds = MasterDataSet();
    // The code can be changed only while inserting; on edit of an existing record it stays fixed.
    if (CodeEdit)
        set_control_enabled(CodeEdit, ds->State() == TDataSetState::dsInsert);
    if (DtlStatus == doInsert)
        InsertDefaults();
    if (check_Status)
        check_Status->setChecked(field_text(*ds, "STATUS") == QLatin1String("X"));
}

void Tfrm_zregister::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    TdbOClientDataset *ds = MasterDataSet();
    // The screen's checks run first; the code check runs only on insert, since an existing
    // record's code cannot be edited.
    CheckRecord();
    if (ds->State() == TDataSetState::dsInsert)
        check_new_register_code(*ds, m_code);
}

bool Tfrm_zregister::Valid_dodel()
{
    raise_error(m_code.DeleteMessage);
}

void Tfrm_zregister::CopyDefaults()
{
    // Field is a QString, and its Latin-1 bytes give the char name that setMasterField takes; an
    // empty NewCode() is written as it is.
    setMasterField(m_code.Field.toLatin1().constData(), NewCode());
    setMasterField("STATUS", QStringLiteral("O"));
}

void Tfrm_zregister::CopyMasterFieldProcess()
{
    CopyDefaults();
}

void Tfrm_zregister::SaveMaster()
{
    TdbOClientDataset *ds = MasterDataSet();
    // Read before the base saves, so the catch below still knows this was an insert.
    const bool inserting = ds->State() == TDataSetState::dsInsert;
    try {
        Tfrm_zdtlmas::SaveMaster();
    } catch (...) {
        // Refused by the server after the checks passed: the base put the record back as it was typed.
        // A code another workstation stored meanwhile is held unique by the database's key; it is
        // named with the message the code's check gives.
        if (inserting && SaveRefusedByServer()) {
            const QString code = field_text(*ds, m_code.Field.toLatin1().constData());
            // With an empty code, or one that does not exist, the server's own error is rethrown;
            // otherwise raise_error throws the code's message in its place.
            if (!code.isEmpty() && register_code_exists(m_code, code))
                raise_error(m_code.ExistsMessage);
        }
        throw;
    }
}

#include "moc_zregister.cpp"
