/*
 * Runs the login's server round trips, like the session helpers, but leaves the password check to
 * dbo_login on the server side. Here authenticate_user does not read the user row and does not
 * write the login counters itself; it copies what dbo_login returns into the row and globals. Two
 * more calls are added: one reads the stored database version, and one runs the login-status query
 * for its dialog.
 */
#include "shell/login_session_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/dbo_login_client.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/rvglobal.h"

namespace {

bool yes(TdbOClientDataset &ds, const char *field)
{
    return field_text(ds, field) == QLatin1String("Y");
}

} // namespace

void login_request(TdbOClientConnection &connection, const QString &function_code, TdbOClientDataset &dataset,
                   const QString &sql)
{
    run_remote_query(&connection, function_code, &dataset, sql);
}

CompanySetupResult load_company_setup(TdbOClientConnection &connection, TdbOClientDataset &ds,
                                      const QString &ini_company_name, TRVglobal &g)
{
    login_request(connection, QStringLiteral("MetaSql"), ds, setup_query_sql());
    if (!ds.Active() || ds.IsEmpty())
        raise_error(kMsgNoSetupRow + kLoginMessageSuffix);
    ds.First();
    CompanySetupResult r;
    const QString name = field_text(ds, "Name");
    g.setCompName(name.isEmpty() ? ini_company_name : name);
    // A port mismatch raises only after the company name has been stored in the globals.
    if (field_text(ds, "DboPort") != g.ServerPort())
        raise_error(kMsgWrongPort + kLoginMessageSuffix);
    r.language_id = field_text(ds, "LanguageID");
    g.setCompAliasName(field_text(ds, "CompAlias"));
    g.setCompPfx(field_text(ds, "Prefix"));
    g.setCompCur(field_text(ds, "CurrencyID"));
    g.setCompFiscalMon(field_integer(ds, "PeriodMonth"));
    g.setCompVersionNo(field_text(ds, "VersionNo"));
    g.setRptDateFormat(field_text(ds, "DateFormat"));
    g.setRptPrtCoName(yes(ds, "PrintCoName"));
    g.setRptPrintDocOption(field_text(ds, "PrintDocOption"));
    g.setRptOutputPath(field_text(ds, "ReportPath"));
    g.setUserLevelHierarchy(yes(ds, "UserLevelControl"));
    // Only the try limit and the language go back to the caller. Everything else from the setup
    // row is written straight into g.
    r.max_try = field_integer(ds, "UserLoginMaxTry");
    return r;
}

LoginUserRow authenticate_user(TdbOClientConnection &connection, const QString &user_id,
                               const QString &password, TRVglobal &g)
{
    // The test-server rule is checked before any server call, so a refused user never reaches
    // dbo_login.
    if (refused_on_test_server(g.ServerIp(), g.ServerTesting(), user_id))
        raise_error(refusal_message(LoginVerdict::TestServerOnly));
    // This function compares no password and keeps no try count; it only copies the fields that
    // dbo_login returns.
    const DboLoginResult r = dbo_login(connection, user_id, password);
    LoginUserRow row;
    row.user_id = r.user_id;
    row.name = r.name;
    row.user_type_no = r.user_type_no;
    row.level_no = r.level_no;
    row.section = r.section;
    row.load_all_record_override = r.load_all_record_override;
    row.show_wh_warning = r.show_wh_warning;
    g.setUserCode(row.user_id);
    g.setUserTypeNo(row.user_type_no);
    g.setUserLevel(row.level_no);
    g.setLoadAllRecordOverride(row.load_all_record_override == QLatin1String("Y"));
    return row;
}

QString server_port_override(TdbOClientConnection &connection, TdbOClientDataset &ds)
{
    try {
        login_request(connection, QStringLiteral("MetaSql"), ds,
                      QStringLiteral("select serverport from get_serverport"));
    } catch (const AppError &) {
        return {};
    } catch (const SilentAbort &) {
        return {};
    }
    if (!ds.Active() || ds.IsEmpty())
        return {};
    ds.First();
    return field_text(ds, "serverport").trimmed();
}

QVariant stored_database_version(TdbOClientConnection &connection, TdbOClientDataset &ds)
{
    // The raw VersionNo is returned as a QVariant, so the caller decides how to compare it.
    login_request(connection, QStringLiteral("MetaSql"), ds, QStringLiteral("select VersionNo from setup"));
    // A setup table without rows raises a fixed message rather than returning an empty version.
    if (!ds.Active() || ds.IsEmpty())
        raise_error(QStringLiteral("setup has no row"));
    ds.First();
    return ds.FieldByName(QStringLiteral("VersionNo"))->value();
}

void read_login_status(TdbOClientConnection &connection, TdbOClientDataset &ds, const QString &user_id)
{
    // The result stays in ds for the status dialog to read. An unknown user gives an empty result
    // rather than an error here.
    login_request(connection, QStringLiteral("MetaSql"), ds, login_status_query_sql(user_id));
}
