/*
 * Builds the user maintenance detail over cds_user and wraps its save, delete and cancel so the
 * database guards' refusals appear in the session language. It also registers the administration
 * forms by class name. The constructor binds the fields and adds two user-id edits with search
 * buttons, a level edit limited to 0-99, a type combo of 0 to 9 and an unbound password edit.
 * Prepare_screen clears the password and enables it and the search buttons by status, and
 * DtlBeforePost turns the typed password into the value to store. A copied user starts without id,
 * password or login history.
 */
#include "shell/zusrdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/request_error.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/lookup_picker.h"
#include "framework/ui_language.h"
#include "shell/zaddsecu.h"
#include "shell/zcompdtl.h"
#include "shell/zcurdtl.h"
#include "shell/zcurrate.h"
#include "shell/zpgmdtl.h"
#include "shell/zpgmdtl2.h"
#include "shell/zpgmdtl3.h"
#include "shell/zpgmparm.h"
#include "shell/zusrdtl_rules.h"
#include "shell/zusrmas1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace {

QSpinBox *counter_spin(QWidget *parent, const char *name)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    // 0 to 32767 spans the non-negative range of a 16-bit signed value. The fail counter can be
    // typed back to 0 by hand.
    spin->setRange(0, 32767);
    return spin;
}

} // namespace

Tfrm_zusrdtl::Tfrm_zusrdtl(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("User Maintenance "));
    setMasterDataSet(zdm_master->cds_user);
    EditUserID =
        addUserIdEdit(QStringLiteral("USERID"), QStringLiteral("User ID"), UpperCase | Required, &btn_UserID);
    EditUserID->setObjectName(QStringLiteral("EditUserID"));
    EditName = addEdit(QStringLiteral("NAME"), QStringLiteral("Name"));
    EditName->setObjectName(QStringLiteral("EditName"));
    EditSection = addEdit(QStringLiteral("SECTION"), QStringLiteral("Section"));
    EditSection->setObjectName(QStringLiteral("EditSection"));

    EditLevelNo = new QLineEdit(Panel_master);
    EditLevelNo->setObjectName(QStringLiteral("EditLevelNo"));
    bindControl(EditLevelNo, QStringLiteral("LEVELNO"));
    EditLevelNo->setMaxLength(2);
    // The validator accepts only whole numbers 0 to 99, and the two-character limit stops a third
    // digit, so 100 cannot be typed.
    EditLevelNo->setValidator(new QIntValidator(0, 99, EditLevelNo));
    auto *level = new QHBoxLayout;
    level->addWidget(EditLevelNo);
    level->addWidget(
        new QLabel(QStringLiteral("(0-99, 99 for Super user, 90 for Section Head)"), Panel_master));
    level->addStretch();
    masterLayout()->addRow(QStringLiteral("User Level"), level);

    EditEqualUserID = addUserIdEdit(QStringLiteral("EQUALUSERID"), QStringLiteral("Equivalent to User"),
                                    UpperCase, &btn_EqualUserID);
    EditEqualUserID->setObjectName(QStringLiteral("EditEqualUserID"));
    QStringList types;
    for (int k = 0; k <= 9; ++k)
        types << QString::number(k);
    // The list holds the texts 0 to 9, and the combo is made non-editable below, so no other value
    // can be entered.
    ComboUserTypeNo = addCombo(QStringLiteral("USERTYPENO"), QStringLiteral("User Type"), types);
    ComboUserTypeNo->setObjectName(QStringLiteral("ComboUserTypeNo"));
    ComboUserTypeNo->setEditable(false);

    // Not bound: the stored hash is never shown; what is typed becomes the new password.
    EditUserPassword = new QLineEdit(Panel_master);
    EditUserPassword->setObjectName(QStringLiteral("EditUserPassword"));
    EditUserPassword->setEchoMode(QLineEdit::Password);
    EditUserPassword->setMaxLength(10);
    // The edit is not bound, so it gets no UpperCase bind option; upperCaseInput is applied to it
    // directly instead.
    upperCaseInput(EditUserPassword);
    masterLayout()->addRow(QStringLiteral("Password"), EditUserPassword);

    masterLayout()->addRow(new QLabel(QStringLiteral(" Preference Options "), Panel_master));
    CheckLoadAllRecord =
        addCheck(QStringLiteral("LOADALLRECORDOVERRIDE"), QStringLiteral("Load all records"));
    CheckLoadAllRecord->setObjectName(QStringLiteral("CheckLoadAllRecord"));
    // Checked writes X into STATUS and unchecked writes O. The user list marks users whose status
    // is X.
    CheckInactive = addCheck(QStringLiteral("STATUS"), QStringLiteral("Inactive"), QStringLiteral("X"),
                             QStringLiteral("O"));
    CheckInactive->setObjectName(QStringLiteral("CheckInactive"));

    masterLayout()->addRow(new QLabel(QStringLiteral(" Last Login Log"), Panel_master));
    EditLastLoginTime =
        addEdit(QStringLiteral("LASTLOGINTIME"), QStringLiteral("Last Login Time"), ReadOnlyControl);
    EditLastLoginTime->setObjectName(QStringLiteral("EditLastLoginTime"));
    EditLastLoginStatus =
        addEdit(QStringLiteral("LASTLOGINSTATUS"), QStringLiteral("Last Login Status"), ReadOnlyControl);
    EditLastLoginStatus->setObjectName(QStringLiteral("EditLastLoginStatus"));
    SpinFailLoginCount = counter_spin(Panel_master, "SpinFailLoginCount");
    // Both counters are bound spin boxes, so editing a user can change FAILLOGINCOUNT and
    // SUCCESSLOGINCOUNT directly.
    bindControl(SpinFailLoginCount, QStringLiteral("FAILLOGINCOUNT"));
    masterLayout()->addRow(QStringLiteral("Login Fail Counter"), SpinFailLoginCount);
    SpinSuccessLoginCount = counter_spin(Panel_master, "SpinSuccessLoginCount");
    bindControl(SpinSuccessLoginCount, QStringLiteral("SUCCESSLOGINCOUNT"));
    masterLayout()->addRow(QStringLiteral("Login Success Counter"), SpinSuccessLoginCount);

    InsertFocusControl = EditUserID;
    EditFocusControl = EditName;
}

QLineEdit *Tfrm_zusrdtl::addUserIdEdit(const QString &fieldName, const QString &caption, int options,
                                       QToolButton **button)
{
    // The edit and its button stay direct children of the panel, so the base enables the edit by its field.
    auto *edit = new QLineEdit(Panel_master);
    bindControl(edit, fieldName, nullptr, options);
    auto *search = new QToolButton(Panel_master);
    // The object name is btn_ plus the field, for example btn_USERID or btn_EQUALUSERID.
    search->setObjectName(QStringLiteral("btn_") + fieldName);
    search->setText(QStringLiteral("..."));
    search->setToolTip(QStringLiteral("User Search"));
    // Tab goes from the user id on to the next field: a space typed there must not open the search.
    search->setFocusPolicy(Qt::ClickFocus);
    // The lambda captures the edit pointer, so the picker writes the chosen UserID from ZUSRMAS
    // straight into that edit.
    connect(search, &QToolButton::clicked, this, guarded(this, [edit] {
                lookup_picker(QStringLiteral("User Search"), QStringLiteral("ZUSRMAS"),
                              QStringLiteral("UserID"), QString(), edit);
            }));
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(search);
    masterLayout()->addRow(caption, row);
    *button = search;
    return edit;
}

void Tfrm_zusrdtl::Prepare_screen()
{
    // Copy counts as editing here, as well as insert and edit.
    const bool editing = DtlStatus == doInsert || DtlStatus == doEdit || DtlStatus == doCopy;
    // Each call empties the edit, so a previously typed password is not carried into the next
    // status.
    EditUserPassword->clear();
    EditUserPassword->setEnabled(editing);
    // The id search follows the id edit: when the base has disabled or locked the id, its button
    // goes off too, even while editing.
    btn_UserID->setEnabled(editing && EditUserID->isEnabled() && !EditUserID->isReadOnly());
    btn_EqualUserID->setEnabled(editing);
}

void Tfrm_zusrdtl::CopyMasterFieldProcess()
{
    // A copied user starts with a password of its own and clean login counters.
    TdbOClientDataset *ds = MasterDataSet();
    ds->FieldByName(QStringLiteral("USERID"))->setAsString(QString());
    // With USERPASSWORD emptied, the copy has no hash. DtlBeforePost then demands a typed password
    // when the record is in insert state.
    ds->FieldByName(QStringLiteral("USERPASSWORD"))->setAsString(QString());
    ds->FieldByName(QStringLiteral("FAILLOGINCOUNT"))->setAsInteger(0);
    ds->FieldByName(QStringLiteral("SUCCESSLOGINCOUNT"))->setAsInteger(0);
    // LASTLOGINTIME gets a null value rather than an empty text.
    ds->FieldByName(QStringLiteral("LASTLOGINTIME"))->setValue(QVariant());
    ds->FieldByName(QStringLiteral("LASTLOGINSTATUS"))->setAsString(QString());
}

void Tfrm_zusrdtl::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    TdbOClientDataset *ds = MasterDataSet();
    // Only insert state counts as a new user. In any other state, an empty password edit keeps the
    // stored hash.
    const bool newUser = ds->State() == TDataSetState::dsInsert;
    const QString hash = password_to_store(EditUserPassword->text(), newUser);
    // An empty result means nothing was typed for an existing user, so USERPASSWORD is left
    // untouched.
    if (!hash.isEmpty())
        ds->FieldByName(QStringLiteral("USERPASSWORD"))->setAsString(hash);
}

void Tfrm_zusrdtl::SaveMaster()
{
    // Each of the three overrides runs the base step inside the same wrapper, so the refusal
    // handling is identical for save, delete and cancel.
    run_refusals_in_session_language([this] { Tfrm_zdtlmas::SaveMaster(); });
}

void Tfrm_zusrdtl::DeleteMaster()
{
    run_refusals_in_session_language([this] { Tfrm_zdtlmas::DeleteMaster(); });
}

void Tfrm_zusrdtl::CancelMasterStatus()
{
    run_refusals_in_session_language([this] { Tfrm_zdtlmas::CancelMasterStatus(); });
}

// Exceptions other than RequestError are not caught here and pass through untouched.
void run_refusals_in_session_language(const std::function<void()> &work)
{
    try {
        work();
    } catch (const RequestError &e) {
        // A guard's refusal is an error of the screen like its own checks, shown in the same error box;
        // a request that failed otherwise keeps its plain box.
        if (!is_user_guard_refusal(e.message()))
            throw;
        // With language E, a guard sentence comes back as "No right: " plus the matched English
        // text; other codes keep the database's sentence.
        raise_error(user_refusal_in_language(e.message(), ui_language_code()));
    }
}

void register_admin_forms()
{
    // Each form is registered under its own class name as a string.
    register_form_class<Tfrm_zusrdtl>(QStringLiteral("Tfrm_zusrdtl"));
    register_form_class<Tfrm_zaddsecu>(QStringLiteral("Tfrm_zaddsecu"));
    register_form_class<Tfrm_zusrmas1>(QStringLiteral("Tfrm_zusrmas1"));
    register_form_class<Tfrm_zcompdtl>(QStringLiteral("Tfrm_zcompdtl"));
    register_form_class<Tfrm_zcurdtl>(QStringLiteral("Tfrm_zcurdtl"));
    register_form_class<Tfrm_zcurrate>(QStringLiteral("Tfrm_zcurrate"));
    register_form_class<Tfrm_zpgmdtl>(QStringLiteral("Tfrm_zpgmdtl"));
    register_form_class<Tfrm_zpgmdtl2>(QStringLiteral("Tfrm_zpgmdtl2"));
    register_form_class<Tfrm_zpgmdtl3>(QStringLiteral("Tfrm_zpgmdtl3"));
    register_form_class<Tfrm_zpgmparm>(QStringLiteral("Tfrm_zpgmparm"));
}

#include "moc_zusrdtl.cpp"
