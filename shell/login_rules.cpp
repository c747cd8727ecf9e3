/*
 * Provides the login decisions that need no window, using plain strings and ini files. It maps a
 * port text to its port, temp folder and defaults file, and picks the server address for a choice.
 * It reads and writes the login defaults, and keeps a workstation id that is drawn once and then
 * reused. It reads the client settings with a fallback for each key, checks the test-server rule
 * and builds the login statements.
 */
#include "shell/login_rules.h"

#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/client/dataset_sql_values.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"

#include <QDir>
#include <QFile>

namespace {

const QString kSys = QStringLiteral("SYS");

// Surrounding blanks are ignored. For example, " 12 " gives 12, while "" or "abc" gives the
// fallback.
int number_or(const QString &text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

double two_decimals(const QString &text, double fallback)
{
    bool ok = false;
    // An unreadable value returns the fallback unrounded. Only a parsed value goes through
    // round_to.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return fallback;
    return round_to(2, v);
}

} // namespace

QString selected_port(const QString &port_text)
{
    // For example, "8001 - standalone" gives "8001", and a text without " - " is returned whole.
    const qsizetype dash = port_text.indexOf(QLatin1String(" - "));
    return dash < 0 ? port_text : port_text.left(dash);
}

QString temp_folder_name(const QString &port)
{
    if (port == QLatin1String("8001"))
        return QStringLiteral("VD_TEMP");
    if (port == QLatin1String("5001"))
        return QStringLiteral("VELDRIN");
    return port;
}

QString temp_folder_for_port(const QString &program_folder, const QString &port)
{
    return program_folder + temp_folder_name(port);
}

QString login_defaults_file_for_port(const QString &port)
{
    // The path is built from QDir::current(), not from the program folder, so the result depends
    // on where the program was started.
    return QDir::current().filePath(temp_folder_name(port) + QStringLiteral("/default.ini"));
}

QString server_address_for_choice(const QString &choice, const QString &port, const QString &server_local,
                                  const std::function<QString()> &discover)
{
    // discover is called only for the auto-connect choice, so any slow lookup it does happens only
    // then.
    if (choice == kChoiceAutoConnect)
        return discover();
    if (choice == kChoiceLocalPc)
        return server_local;
    // On the standalone port the server is always this computer.
    return port == QLatin1String("8001") ? server_local : choice;
}

std::optional<LoginDefaults> read_login_defaults(const QString &ini_file)
{
    // A missing file returns nullopt rather than defaults, so the caller can tell "never saved"
    // from "saved as empty".
    if (!QFile::exists(ini_file))
        return std::nullopt;
    const IniFile ini(ini_file);
    LoginDefaults d;
    d.server = ini.value(kLoginDefaultSection, QStringLiteral("Server"));
    d.port_index = number_or(ini.value(kLoginDefaultSection, QStringLiteral("Port")), 0);
    d.user_id = ini.value(kLoginDefaultSection, QStringLiteral("User ID"));
    return d;
}

void write_login_defaults(const QString &ini_file, const LoginDefaults &defaults)
{
    // IniFile is opened on the same path, so keys this function does not set stay in the file when
    // it is saved.
    IniFile ini(ini_file);
    ini.set_value(kLoginDefaultSection, QStringLiteral("Server"), defaults.server);
    ini.set_value(kLoginDefaultSection, QStringLiteral("Port"), QString::number(defaults.port_index));
    ini.set_value(kLoginDefaultSection, QStringLiteral("User ID"), defaults.user_id);
    ini.save();
}

QString workstation_id(const QString &ini_file, const std::function<QString()> &draw_key)
{
    IniFile ini(ini_file);
    // Only a non-empty stored id counts. An empty value makes draw_key produce a new id, which is
    // saved before it is returned.
    const QString kept = ini.value(kLoginDefaultSection, kWorkstationIdKey);
    if (!kept.isEmpty())
        return kept;
    const QString id = draw_key();
    ini.set_value(kLoginDefaultSection, kWorkstationIdKey, id);
    ini.save();
    return id;
}

ClientSettings read_client_settings(const QString &ini_file)
{
    ClientSettings s;
    if (!QFile::exists(ini_file))
        return s;
    s.file_exists = true;
    const IniFile ini(ini_file);
    const auto text = [&](const char *key, const QString &fallback = {}) {
        return ini.value(kSys, QLatin1String(key), fallback);
    };
    s.customer_name = text("CUSTNAME");
    const QString subject = text("N").toUpper();
    // An empty or missing N keeps the built-in subject instead of an empty one.
    s.discovery_subject = subject.isEmpty() ? QStringLiteral("QXSOFT") : subject;
    s.company_hint = text("CUSTZCIP");
    s.menu_picture_path = text("IMAGEPICPATH");
    s.company_group = text("COMP", QStringLiteral("QX"));
    s.menu_tab_index = number_or(text("MINDEX"), 1);
    // PSU defaults to 9 when missing or unreadable, so custom paper is used only when the file
    // holds exactly 28.
    s.use_custom_paper = number_or(text("PSU"), 9) == 28;
    if (s.use_custom_paper) {
        s.paper_name = text("PNAME", QStringLiteral("CUSTOM"));
        s.paper_width = two_decimals(text("PWIDTH"), 210);
        s.paper_height = two_decimals(text("PHEIGHT"), 297);
        s.margin_top = two_decimals(text("PTOP"), 10);
        s.margin_bottom = two_decimals(text("PBOTTOM"), 7);
        s.margin_left = two_decimals(text("PLEFT"), 5);
        s.margin_right = two_decimals(text("PRIGHT"), 4);
    }
    s.pop3_host = text("POP3HOST");
    s.pop3_port = number_or(text("POP3PORT"), 110);
    s.pop3_user = text("POP3USER");
    s.pop3_password = text("POP3PASS");
    s.pop3_timeout_ms = number_or(text("POP3TIMEOUT"), 8000);
    const QString code = text("UPGRADECODE");
    // An empty UPGRADECODE leaves the built-in code in place, so the key cannot be blanked out
    // from the ini file.
    if (!code.isEmpty())
        s.upgrade_code = code;
    return s;
}

bool refused_on_test_server(const QString &server_ip, const QString &server_testing, const QString &user_id)
{
    // For example, on the test server the user "ADMIN" is refused, while "TEST" is not. On any
    // other server no user is refused by this rule.
    return server_ip == server_testing && user_id != QLatin1String("TEST")
           && user_id != QLatin1String("SUPERVISOR");
}

QString setup_query_sql()
{
    return dbo_login_setup_query();
}

QString login_status_query_sql(const QString &user_id)
{
    // The user id goes through quoted_str before it is added to the SQL.
    return QStringLiteral("select UserID, LastLoginTime, LastLoginStatus, FailLoginCount, SuccessLoginCount "
                          "from rv_usr where UserID=")
           + quoted_str(user_id);
}
