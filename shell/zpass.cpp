/*
 * Runs the dialog in which the logged-in user changes their own login password. The constructor
 * builds three masked password boxes, a preference group that stays hidden, and save and cancel
 * buttons. The save click goes through btn_ok1Click, which sends the three typed values to the
 * server over the first connection. The dialog closes only when that method returns without
 * raising. A refused change leaves the dialog open with the focus on the box to correct. The file
 * also registers this form and the other login-unit screens by class name.
 */
#include "shell/zpass.h"

#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/routines/login_checks.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/password_encoder.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "shell/login_rules.h"
#include "shell/login_modules.h"
#include "shell/qxabort.h"
#include "shell/zmenuset.h"
#include "shell/zpageset.h"
#include "shell/zdocdtl.h"
#include "shell/zdocdtl2.h"
#include "shell/zseqdtl.h"
#include "shell/zperddtl.h"
#include "shell/zperdctl.h"
#include "shell/perdend.h"
#include "shell/setparm.h"
#include "shell/accdtl.h"
#include "shell/login_session_rules.h"
#include "shell/upper_case_edit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Builds one password box: at most 10 characters, masked echo, and letters forced to capitals as
// they are typed, so the typed case never matters.
QLineEdit *password_edit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(10);
    edit->setEchoMode(QLineEdit::Password);
    force_upper_case(edit);
    return edit;
}

} // namespace

Tfrm_zpass::Tfrm_zpass(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Change User Preference"));
    setChineseCaption(QStringLiteral("修改用户密码"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(400, 260);

    QWidget *client = clientArea();
    auto *group = new QGroupBox(QStringLiteral(" Change Personal Login Password "), client);
    group->setObjectName(QStringLiteral("GroupPassword"));
    addChineseCaption(group, QStringLiteral("修改密码"));
    oldpass = password_edit(group, "oldpass");
    newpass = password_edit(group, "newpass");
    retypepass = password_edit(group, "retypepass");
    auto *form = new QFormLayout(group);
    const struct
    {
        QLineEdit *edit;
        const char *english;
        const char *chinese;
    } rows[] = {
        {oldpass, "Old Password", "老密码"},
        {newpass, "New Password", "新密码"},
        {retypepass, "Retype Password", "再输新密码"},
    };
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.english), group);
        addChineseCaption(label, QString::fromUtf8(row.chinese));
        form->addRow(label, row.edit);
    }

    GroupPreference = new QGroupBox(QStringLiteral(" Preference Options "), client);
    GroupPreference->setObjectName(QStringLiteral("GroupPreference"));
    cb_LoadAllRecords = new QCheckBox(QStringLiteral("Load all records"), GroupPreference);
    btn_SavePreference = new QPushButton(QStringLiteral("Save"), GroupPreference);
    auto *prefLayout = new QHBoxLayout(GroupPreference);
    prefLayout->addWidget(cb_LoadAllRecords);
    prefLayout->addWidget(btn_SavePreference);
    // A hidden widget takes no room in the layout, so the dialog shows only the password group and
    // the buttons.
    GroupPreference->hide();

    btn_ok1 = new QPushButton(QStringLiteral("保存修改"), client);
    btn_ok1->setObjectName(QStringLiteral("btn_ok1"));
    btn_Cancel = new QPushButton(QStringLiteral("取消关闭"), client);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setToolTip(QStringLiteral("取消并退出"));
    // With auto-default off, Enter in a password box does not press either button, so a half-typed
    // change is never sent or thrown away by accident.
    btn_ok1->setAutoDefault(false);
    btn_Cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok1);
    buttons->addWidget(btn_Cancel);
    auto *layout = new QVBoxLayout(client);
    layout->addWidget(group);
    layout->addWidget(GroupPreference);
    layout->addLayout(buttons);

    // Only a stored password closes the dialog: after a refusal it stays open with what was typed, to be
    // put right and saved again.
    connect(btn_ok1, &QPushButton::clicked, this, [this] {
        if (run_guarded([this] { btn_ok1Click(); }))
            accept();
    });
    // Cancel also runs guarded, so an error in the handler is reported and does not escape the
    // slot.
    connect(btn_Cancel, &QPushButton::clicked, this, guarded(this, [this] { btn_CancelClick(); }));
}

void Tfrm_zpass::FormCreate()
{
    // The base setup runs first. The checkbox then shows the global load-all-records override, and
    // typing starts in the old-password box.
    Tfrm_zform::FormCreate();
    cb_LoadAllRecords->setChecked(rvglobal1().LoadAllRecordOverride());
    oldpass->setFocus();
}

void Tfrm_zpass::btn_ok1Click()
{
    // The trimmed text is written back into each box, so the boxes show exactly what will be sent.
    // A box holding only spaces is then empty and is refused on the next line.
    for (QLineEdit *edit : {oldpass, newpass, retypepass})
        edit->setText(edit->text().trimmed());
    if (oldpass->text().isEmpty() || newpass->text().isEmpty() || retypepass->text().isEmpty())
        raise_error(kMsgPasswordEmpty);

    // The server checks the old password against the stored hash (never sent here) and stores the new one
    // for the user logged in on the connection.
    const DboAnswer a = dbo_change_password(*login_modules().connections.value(0), oldpass->text(),
                                            newpass->text(), retypepass->text());
    // If no user is logged in on the connection, the method stops without a message and the dialog
    // stays open.
    if (dbo_nobody_logged_in(a))
        silent_abort();
    if (!dbo_answered(a)) {
        // The focus moves before the refusal is raised, so after the message the user lands on the
        // box to correct: the old password for a wrong old one, the new password for a mismatch.
        if (a.message() == kMsgOldPasswordWrong)
            oldpass->setFocus();
        else if (a.message() == kMsgNewPasswordsDiffer)
            newpass->setFocus();
        raise_login_failure(a);
    }
    // Stored: the dialog keeps none of the passwords typed.
    for (QLineEdit *edit : {oldpass, newpass, retypepass})
        edit->clear();
    // The method is reached only when nothing was raised, so the caller's guard then accepts and
    // closes the dialog.
    show_message_kind(QStringLiteral("新密码设置成功,下次登录请用新密码!"), mkInformation);
}

void Tfrm_zpass::btn_CancelClick()
{
    reject();
}

void register_login_forms()
{
    // Each form is registered under a string equal to its class name. A menu that opens
    // "Tfrm_zpass" therefore gets this dialog.
    register_form_class<Tfrm_zpass>(QStringLiteral("Tfrm_zpass"));
    register_form_class<Tfrm_zmenuset>(QStringLiteral("Tfrm_zmenuset"));
    register_form_class<Tfrm_zpageset>(QStringLiteral("Tfrm_zpageset"));
    register_form_class<Tfrm_qxabort>(QStringLiteral("Tfrm_qxabort"));
    register_form_class<Tfrm_zdocdtl>(QStringLiteral("Tfrm_zdocdtl"));
    register_form_class<Tfrm_zdocdtl2>(QStringLiteral("Tfrm_zdocdtl2"));
    register_form_class<Tfrm_zseqdtl>(QStringLiteral("Tfrm_zseqdtl"));
    register_form_class<Tfrm_zperddtl>(QStringLiteral("Tfrm_zperddtl"));
    register_form_class<Tfrm_zperdctl>(QStringLiteral("Tfrm_zperdctl"));
    register_form_class<Tfrm_perdend>(QStringLiteral("Tfrm_perdend"));
    register_form_class<Tfrm_setparm>(QStringLiteral("Tfrm_setparm"));
    register_form_class<Tfrm_accdtl>(QStringLiteral("Tfrm_accdtl"));
}

#include "moc_zpass.cpp"
