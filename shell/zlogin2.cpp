/*
 * The login-status dialog shown after a successful login. It displays the user's login record (id,
 * last login time and status, fail and success counters), which read_login_status loads through
 * the first module connection. OK asks the server to confirm the login and closes the dialog only
 * when the server answers. Reset asks the server to clear the fail counter, sending the count that
 * was read (kept in m_failCountRead), so that a count changed in the meantime can be refused.
 * After a refusal caused by such a change, the record is shown again before the error.
 */
#include "shell/zlogin2.h"

#include "dataaccess/client/dbo_login_client.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/ui_language.h"
#include "shell/login_rules.h"
#include "shell/login_modules.h"
#include "shell/login_session_rules.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The field is read-only, takes no focus and has a grey base, so Tab skips it and it reads as
// display only.
QLineEdit *read_only_edit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(Qt::lightGray));
    edit->setPalette(p);
    return edit;
}

} // namespace

Tfrm_zlogin2::Tfrm_zlogin2(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("User Login Status"));
    setChineseCaption(QStringLiteral("用户登录状态"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    resize(380, 260);

    QWidget *client = clientArea();
    auto *form = new QFormLayout;
    EditUserID = read_only_edit(client, "EditUserID");
    EditLastLoginTime = read_only_edit(client, "EditLastLoginTime");
    EditLastLoginStatus = read_only_edit(client, "EditLastLoginStatus");
    EditFailLoginCount = read_only_edit(client, "EditFailLoginCount");
    EditSuccessLoginCount = read_only_edit(client, "EditSuccessLoginCount");
    // Each row pairs an edit with its English label and the caption passed to addChineseCaption.
    const struct
    {
        QLineEdit *edit;
        const char *english;
        const char *chinese;
    } rows[] = {
        {EditUserID, "Login User ID", "用户编号"},
        {EditLastLoginTime, "Last Login Time", "最后登录日期"},
        {EditLastLoginStatus, "Last Login Status", "最后登录状态"},
        {EditFailLoginCount, "Login Fail Counter", "登录失败次数"},
        {EditSuccessLoginCount, "Login Success Counter", "登录成功次数"},
    };
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.english), client);
        addChineseCaption(label, QString::fromUtf8(row.chinese));
        form->addRow(label, row.edit);
    }

    btn_ok = new QPushButton(QStringLiteral("&OK"), client);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    addChineseCaption(btn_ok, QStringLiteral("确定"));
    btn_reset = new QPushButton(QStringLiteral("Reset"), client);
    btn_reset->setObjectName(QStringLiteral("btn_reset"));
    btn_reset->setToolTip(QStringLiteral("Reset Login Fail Counter"));
    addChineseCaption(btn_reset, QStringLiteral("重置"));
    // Reset is not auto-default, so Enter never presses it even when it has focus.
    btn_ok->setDefault(true);
    btn_ok->setAutoDefault(true);
    btn_reset->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_reset);
    auto *layout = new QVBoxLayout(client);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btn_ok, &QPushButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_reset, &QPushButton::clicked, this, guarded(this, [this] { btn_resetClick(); }));
}

void Tfrm_zlogin2::FormCreate()
{
    Tfrm_zform::FormCreate();
    // The contact message is set only when the interface language code is "C".
    if (ui_language_code() == QLatin1String("C"))
        SetStatusText(PanelMsg, QStringLiteral("如有问题,请与系统管理员联系。"));
    // Without autoFillBackground, the Window colour set in the palette would not be painted.
    StatusBar->setAutoFillBackground(true);
    QPalette p = StatusBar->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Button));
    StatusBar->setPalette(p);

    show_login_status();
    btn_ok->setFocus();
}

void Tfrm_zlogin2::show_login_status()
{
    TdbOClientDataset &ds = *login_modules().business_query;
    read_login_status(*login_modules().connections.value(0), ds, rvglobal1().UserCode());
    // Cleared first: when no row is read, a later reset sends a null count.
    m_failCountRead = QVariant();
    if (ds.Active() && !ds.IsEmpty()) {
        ds.First();
        const auto text = [&](const char *field) {
            const TDataField *f = ds.FindField(QLatin1String(field));
            if (!f)
                return QString();
            // Dates in the program's own format, the one its searches accept.
            if (is_temporal_type(f->DataType()) && !f->isNull())
                return f->asDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
            return f->asString();
        };
        EditUserID->setText(text("UserID"));
        EditLastLoginTime->setText(text("LastLoginTime"));
        EditLastLoginStatus->setText(text("LastLoginStatus"));
        EditFailLoginCount->setText(text("FailLoginCount"));
        const TDataField *fail = ds.FindField(QStringLiteral("FailLoginCount"));
        // The raw value is kept rather than the text, so the reset sends back exactly what was
        // read.
        m_failCountRead = fail ? fail->value() : QVariant();
        EditSuccessLoginCount->setText(text("SuccessLoginCount"));
    }
}

void Tfrm_zlogin2::btn_okClick()
{
    // The login's stamps are the server's to write: it stamps the user logged in on the connection.
    const DboAnswer a = dbo_confirm_login(*login_modules().connections.value(0));
    if (!dbo_answered(a))
        raise_login_failure(a);
    // The dialog closes only after the server has answered the confirmation.
    accept();
}

void Tfrm_zlogin2::btn_resetClick()
{
    // The count read is sent with the request, so the server can refuse if the row changed since
    // it was shown.
    const DboAnswer a = dbo_reset_fail_count(*login_modules().connections.value(0), m_failCountRead);
    if (!dbo_answered(a)) {
        // Another workstation recorded a failed login after the count shown was read: the user sees the
        // count as it now stands with the refusal, and a second press clears that one.
        if (dbo_row_changed_elsewhere(a))
            show_login_status();
        raise_login_failure(a);
    }
    // After a successful reset the stored count becomes 0, which matches the cleared row, so a
    // second press sends 0.
    m_failCountRead = 0;
    EditFailLoginCount->setText(QStringLiteral("0"));
}

void Tfrm_zlogin2::keyPressEvent(QKeyEvent *event)
{
    // Esc presses the reset button, which leaves the dialog open.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btn_reset->click();
        return;
    }
    // OK is the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btn_ok->click();
        return;
    }
    Tfrm_zform::keyPressEvent(event);
}

#include "moc_zlogin2.cpp"
