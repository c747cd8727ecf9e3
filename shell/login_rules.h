#pragma once

#include "dataaccess/routines/login_checks.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The decisions of the login that need no window: the port and temp folder, the server address, the
// login defaults and workstation id kept in default.ini, the client settings of qxclientinfo.ini, the
// user checks with their lock-out, and the statements that keep the login counters.

// --- messages -------------------------------------------------------------------------------------

inline const QString kMsgNoSetupRow = QStringLiteral("您的系统数据库出现严重错误,");
inline const QString kMsgWrongPort = QStringLiteral("端口错误,");

// --- server, port and temp folder -----------------------------------------------------------------

inline const QString kChoiceLocalPc = QStringLiteral("Local PC");
inline const QString kChoiceAutoConnect = QStringLiteral("Auto Connect Server");

// The port of a port text: the text before " - ", or the whole text when it has none.
QString selected_port(const QString &port_text);

// The session's temp folder for a port, without a trailing separator: "VD_TEMP" for 8001, "VELDRIN"
// for 5001, else the port itself, inside program_folder (which ends with a separator).
QString temp_folder_name(const QString &port);
QString temp_folder_for_port(const QString &program_folder, const QString &port);

// The login defaults the login form reads when it opens: default.ini in the temp folder of the port,
// relative to the current folder (so a program started from elsewhere opens without them).
QString login_defaults_file_for_port(const QString &port);

// The address for a server choice: discovery for "Auto Connect Server", server_local for "Local PC" and,
// on the standalone port 8001, for any other text; else the text itself.
QString server_address_for_choice(const QString &choice, const QString &port, const QString &server_local,
                                  const std::function<QString()> &discover);

// --- default.ini, section "User Login Default" -----------------------------------------------------

inline const QString kLoginDefaultSection = QStringLiteral("User Login Default");
// The key under which a temp folder keeps this computer's workstation id.
inline const QString kWorkstationIdKey = QStringLiteral("WorkStation ID");

struct LoginDefaults
{
    QString server;     // text of the server choice; empty leaves the choice as it is
    int port_index = 0; // item index of the port list
    QString user_id;
};

// nullopt when the file does not exist. Port: empty or not a whole number gives 0.
std::optional<LoginDefaults> read_login_defaults(const QString &ini_file);
void write_login_defaults(const QString &ini_file, const LoginDefaults &defaults);

// The workstation id kept in the file; when it holds none, draw_key makes one, which is written there
// and returned. So the id is made once per temp folder.
QString workstation_id(const QString &ini_file, const std::function<QString()> &draw_key);

// --- qxclientinfo.ini ------------------------------------------------------------------------------

// What the login form takes from qxclientinfo.ini (section SYS) when it is created.
struct ClientSettings
{
    bool file_exists = false; // without the file nothing below is read and the data module keeps its values
    QString customer_name;    // CUSTNAME
    QString discovery_subject = QStringLiteral("QXSOFT"); // N, upper-cased
    QString company_hint;                                 // CUSTZCIP
    QString menu_picture_path;                            // IMAGEPICPATH
    QString company_group = QStringLiteral("QX");         // COMP
    int menu_tab_index = 1;                               // MINDEX
    bool use_custom_paper = false;                        // PSU = 28
    // Read only when PSU is 28; rounded to 2 decimals.
    QString paper_name = QStringLiteral("CUSTOM");
    double paper_width = 210;
    double paper_height = 297;
    double margin_top = 10;
    double margin_bottom = 7;
    double margin_left = 5;
    double margin_right = 4;
    // Mailbox of the server discovery: POP3HOST, POP3PORT, POP3USER, POP3PASS, POP3TIMEOUT (milliseconds).
    QString pop3_host;
    int pop3_port = 110;
    QString pop3_user;
    QString pop3_password;
    int pop3_timeout_ms = 8000;
    // UPGRADECODE: the access code that, typed in the password edit, allows raising the database's
    // version number. Never shown or logged.
    QString upgrade_code = QStringLiteral("RW3047");
};
ClientSettings read_client_settings(const QString &ini_file);

// --- the user checks -------------------------------------------------------------------------------

// Only the users TEST and SUPERVISOR may log in on the test server.
bool refused_on_test_server(const QString &server_ip, const QString &server_testing, const QString &user_id);

// --- statements ------------------------------------------------------------------------------------

QString setup_query_sql();
// The login-status dialog's row.
QString login_status_query_sql(const QString &user_id);
