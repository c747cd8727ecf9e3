/*
 * Backs up and restores the program's own database file from a window guarded by a password. The
 * work is done through a process-wide DatabaseFileService of callbacks set with
 * set_database_file_service, and optional askers set with setFileAskers that replace the file
 * dialogs. Both buttons first run passChecks: the session must point at this computer on the
 * service's listening port, the password must match, and the service's database file must exist.
 * Backup hands the chosen path to the service's Backup, which returns an error text or empty;
 * restore hands a .qxk file and a confirmation callback to RestoreFrom and turns its outcome into
 * a message.
 */
#include "shell/zbakdata.h"

#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/busy_cursor.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/form_registry.h"
#include "framework/operation_password.h"
#include "framework/upper_case_input.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QHostInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkInterface>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These are shared by every instance of the form. An unset callback counts as port 0, no database
// file or "No server".
DatabaseFileService g_service;
Tfrm_zbakdata::SaveAsker g_saveAsker;
Tfrm_zbakdata::OpenAsker g_openAsker;

const QString kStandaloneOnly = QStringLiteral("本备份/恢复数据仅适用单机版");
const QString kSupport = QStringLiteral("请与沃岚软件客户服务中心联系!");
const QString kFilter = QStringLiteral("DataBase Files (*.qxk)");

QString with_detail(const QString &message, const QString &detail)
{
    // Example: message "A" with detail " x " gives "A\nx"; a blank detail gives the message alone.
    return detail.trimmed().isEmpty() ? message : message + QLatin1Char('\n') + detail.trimmed();
}

// Whether the session's server is this computer: its own name, a loopback address or an address of one
// of its interfaces.
bool server_is_this_computer(const QString &server)
{
    // An empty server name counts as this computer.
    const QString name = server.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || name.compare(QHostInfo::localHostName(), Qt::CaseInsensitive) == 0)
        return true;
    // Only a literal address gets past here; any other name that is not the local host name gives
    // false, with no name lookup.
    const QHostAddress address(name);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return std::any_of(own.cbegin(), own.cend(),
                       [&address](const QHostAddress &a) { return a.isEqual(address); });
}

// Whether the session runs against the program's own server, whose database file the two copy: the
// standalone setting, whatever port its settings give that server.
bool session_on_own_server()
{
    // Example: a ServerPort of " 1234 " trims and parses to 1234 and must equal the service's
    // listening port. With no ListeningPort callback, own is 0 and the check fails.
    const quint16 own = g_service.ListeningPort ? g_service.ListeningPort() : 0;
    bool ok = false;
    const uint port = rvglobal1().ServerPort().trimmed().toUInt(&ok);
    return own != 0 && ok && port == own && server_is_this_computer(rvglobal1().ServerIp());
}

} // namespace

void set_database_file_service(const DatabaseFileService &service)
{
    g_service = service;
}

const DatabaseFileService &database_file_service()
{
    return g_service;
}

// These apply to every instance. An asker returns a null string for a cancel and an empty or blank
// string for a confirm without a name; both buttons tell these cases apart.
void Tfrm_zbakdata::setFileAskers(SaveAsker save, OpenAsker open)
{
    g_saveAsker = std::move(save);
    g_openAsker = std::move(open);
}

Tfrm_zbakdata::Tfrm_zbakdata(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(title());
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    Label1 = new QLabel(kStandaloneOnly, body);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    auto *passwordRow = new QHBoxLayout;
    PasswordCaption = new QLabel(QStringLiteral("Password"), body);
    PasswordCaption->setObjectName(QStringLiteral("PasswordCaption"));
    // The password box takes capitals only, so it is compared in upper case.
    Password = upper_case_input(new QLineEdit(body));
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    PasswordCaption->setBuddy(Password);
    passwordRow->addWidget(PasswordCaption);
    passwordRow->addWidget(Password, 1);
    layout->addLayout(passwordRow);
    auto *buttons = new QHBoxLayout;
    btn_backDB = new QPushButton(QStringLiteral("备份数据"), body);
    btn_backDB->setObjectName(QStringLiteral("btn_backDB"));
    btn_HuiFuDB = new QPushButton(QStringLiteral("恢复数据"), body);
    btn_HuiFuDB->setObjectName(QStringLiteral("btn_HuiFuDB"));
    buttons->addWidget(btn_backDB);
    buttons->addWidget(btn_HuiFuDB);
    layout->addLayout(buttons);
    setClientBody(body);

    connect(btn_backDB, &QPushButton::clicked, this, guarded(this, [this] { btn_backDBClick(); }));
    connect(btn_HuiFuDB, &QPushButton::clicked, this, guarded(this, [this] { btn_HuiFuDBClick(); }));
}

void Tfrm_zbakdata::FormCreate()
{
    Tfrm_zform::FormCreate();
    // The expected password is fetched once, when the form is created, and reused for each click.
    m_password = operation_password(defaultPassword());
}

// The checks run in a fixed order: server, then password, then file. The first one that fails
// shows its own message and stops the rest. missingFileMessage is put before the support line when
// the file is missing.
bool Tfrm_zbakdata::passChecks(const QString &missingFileMessage)
{
    if (!session_on_own_server()) {
        show_message_kind(kStandaloneOnly + QLatin1Char(',') + kSupport, mkError);
        return false;
    }
    if (!operation_password_matches(Password->text(), m_password)) {
        show_message_kind(QStringLiteral("密码错误,不能使用此功能 ! "), mkError);
        return false;
    }
    const QString file = g_service.DatabaseFile ? g_service.DatabaseFile() : QString();
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        show_message_kind(missingFileMessage + kSupport, mkError);
        return false;
    }
    return true;
}

void Tfrm_zbakdata::btn_backDBClick()
{
    if (!passChecks(QStringLiteral("需备份的数据库文件不存在,")))
        return;
    // The proposed name is "Back_" followed by the twelve-digit local time of the click.
    const QString proposed = export_proposed_path(
        QStringLiteral("Back_") + QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmss")));
    QString name;
    if (g_saveAsker) {
        name = g_saveAsker(proposed);
    } else {
        QFileDialog dialog(this, QStringLiteral("请输入备份数据的路径和名称"), proposed, kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("qxk"));
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.selectedFiles().value(0);
        if (name.isEmpty())
            name = QStringLiteral(" "); // accepted without a name: told below
    }
    // A null name means the asker cancelled.
    if (name.isNull())
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        show_message_kind(QStringLiteral("请输入正确的路径和名称 !"), mkError);
        return;
    }
    QString failure;
    {
        BusyCursor busy;
        // The busy cursor covers only the service call, so the message box below appears with the
        // normal cursor.
        failure = g_service.Backup ? g_service.Backup(name) : QStringLiteral("No server");
    }
    if (!failure.isEmpty()) {
        show_message_kind(with_detail(QStringLiteral("数据备份失败,") + kSupport, failure), mkError);
        return;
    }
    show_message_kind(QStringLiteral("数据备份成功,备份数据所在的位置是 ") + name, mkInformation);
}

void Tfrm_zbakdata::btn_HuiFuDBClick()
{
    if (!passChecks(QStringLiteral("需恢复的数据库文件不存在,")))
        return;
    QString name;
    if (g_openAsker) {
        name = g_openAsker(file_dialog_folder());
    } else {
        QFileDialog dialog(this, QStringLiteral("请选择以前备份的数据路径和名称"), file_dialog_folder(),
                           kFilter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted)
            return;
        name = dialog.selectedFiles().value(0);
        if (name.isEmpty())
            name = QStringLiteral(" ");
    }
    if (name.isNull())
        return;
    name = name.trimmed();
    if (name.isEmpty()) {
        show_message_kind(QStringLiteral("请选择正确的以前备份的数据路径和名称 !"), mkError);
        return;
    }
    const QString notABackup = QStringLiteral("不是有效的备份文件,不能恢复数据!") + kSupport;
    // The check ignores case: "DATA.QXK" passes, and "data.bak" is refused before the service is
    // called.
    if (!name.toLower().endsWith(QLatin1String(".qxk"))) {
        show_message_kind(notABackup, mkError);
        return;
    }
    DatabaseFileService::Restore r;
    {
        BusyCursor busy;
        // Asked once the file has proven whole and no one else is connected, before anything is closed.
        // Enter keeps the data: only a deliberate Yes replaces it.
        const auto confirm = [] {
            return ask_yes_cancel(QStringLiteral("恢复数据将用备份文件中的数据替换本机现有的全部数据,"
                                                 "现有数据将不能再找回。确定要恢复吗?"),
                                  true)
                   == mrYes;
        };
        // The service decides when to call confirm; a refusal is expected to come back as
        // Cancelled, which shows nothing.
        if (g_service.RestoreFrom)
            r = g_service.RestoreFrom(name, confirm);
        else
            r.Detail = QStringLiteral("No server");
    }
    // Failed leaves the switch so that its longer message is built below; every other outcome
    // returns here.
    switch (r.outcome) {
    case DatabaseFileService::Restore::Restored:
        show_message_kind(QStringLiteral("数据恢复成功!"), mkInformation);
        return;
    case DatabaseFileService::Restore::Cancelled:
        return;
    case DatabaseFileService::Restore::NotADatabase:
        show_message_kind(with_detail(notABackup, r.Detail), mkError);
        return;
    case DatabaseFileService::Restore::Damaged:
        show_message_kind(
            with_detail(QStringLiteral("备份文件已损坏,不能恢复数据,现有数据没有改变!") + kSupport, r.Detail),
            mkError);
        return;
    case DatabaseFileService::Restore::OthersConnected:
        show_message_kind(QStringLiteral("以下工作站正在使用本机数据,请先让它们退出系统再恢复数据:\n")
                              + r.Workstations.join(QLatin1Char('\n')),
                          mkError);
        return;
    case DatabaseFileService::Restore::Failed:
        break;
    }
    QString text = QStringLiteral("数据恢复失败,") + kSupport;
    // Example: with no safety copy and Reopened true, the message adds that the original data was
    // restored. With Reopened false, it adds the line asking for a restart.
    if (!r.SafetyCopy.isEmpty())
        text += QStringLiteral("\n原数据保存在 ") + r.SafetyCopy;
    else if (r.Reopened)
        text += QStringLiteral("\n原数据已还原,可以继续使用。");
    if (!r.Reopened)
        text += QStringLiteral("\n数据库无法打开,请重新启动程序。");
    show_message_kind(with_detail(text, r.Detail), mkError);
}

void register_backup_forms()
{
    // The form is registered under its class name.
    register_form_class<Tfrm_zbakdata>(QStringLiteral("Tfrm_zbakdata"));
}

void Tfrm_zbakdata::keyPressEvent(QKeyEvent *event)
{
    // Only a plain Escape closes the form; Escape with a modifier goes to Tfrm_zform's handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        close();
        return;
    }
    Tfrm_zform::keyPressEvent(event);
}

#include "moc_zbakdata.cpp"
