/*
 * Runs the login's server round trips against a TRVglobal. load_company_setup reads the setup row,
 * fills the company and report globals, and returns the language and the allowed number of tries.
 * authenticate_user then uses that try count. It reads the user's row, lets judge_user decide, and
 * stores a failed attempt or the session user and a success count. server_port_override and
 * login_request are small helpers that all of these share.
 */
#include "shell/login_session.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_connection.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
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
    // Without a setup row nothing can be configured, so the login stops here with an error.
    login_request(connection, QStringLiteral("MetaSql"), ds, setup_query_sql());
    if (!ds.Active() || ds.IsEmpty())
        raise_error(kMsgNoSetupRow + kLoginMessageSuffix);
    ds.First();
    CompanySetupResult r;
    const QString name = field_text(ds, "Name");
    // The company name is stored before the port check. A refused port therefore still leaves the
    // name set.
    g.setCompName(name.isEmpty() ? ini_company_name : name);
    // The setup row must name the same port the client is using. For example, a DboPort of "5001"
    // seen through port 8001 stops the login.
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
    r.max_try = field_integer(ds, "UserLoginMaxTry");
    g.setRateAccountControl(yes(ds, "AccountRateControl"));
    g.setRateOtherControl(yes(ds, "OtherRateControl"));
    return r;
}

LoginUserRow authenticate_user(TdbOClientConnection &connection, TdbOClientDataset &ds, const QString &user_id,
                               const QString &password, int max_try, TRVglobal &g,
                               const PasswordCheck &password_matches, const QDate &today, LoginUserRow *row_read)
{
    // The test-server rule is checked before the database is asked anything. A refused user
    // therefore causes no query and no counter update.
    if (refused_on_test_server(g.ServerIp(), g.ServerTesting(), user_id))
        raise_error(refusal_message(LoginVerdict::TestServerOnly));

    login_request(connection, QStringLiteral("MetaSql"), ds, user_query_sql(user_id));
    std::optional<LoginUserRow> row;
    if (ds.Active() && !ds.IsEmpty()) {
        ds.First();
        LoginUserRow r;
        r.user_id = field_text(ds, "UserID");
        r.password = field_text(ds, "UserPassword");
        r.fail_count = field_integer(ds, "FailLoginCount");
        r.success_count = field_integer(ds, "SuccessLoginCount");
        r.level_no = field_integer(ds, "LevelNo");
        r.user_type_no = field_text(ds, "Usertypeno");
        r.section = field_text(ds, "Section");
        r.load_all_record_override = field_text(ds, "LoadAllRecordOverride");
        r.status = field_text(ds, "Status");
        r.show_wh_warning = field_text(ds, "ShowWHWarning");
        r.name = field_text(ds, "NAME");
        row = r;
        // row_read is filled as soon as a row is found, even if the login is refused later. The
        // caller can then show the counters it held.
        if (row_read)
            *row_read = r;
    }

    const LoginVerdict verdict =
        judge_user(row, max_try, [&](const QString &stored) { return password_matches(password, stored); });
    // A wrong password writes the failed attempt before the refusal is raised. Other refusals
    // leave the counters unchanged.
    if (verdict == LoginVerdict::WrongPassword)
        login_request(connection, QStringLiteral("ExecSql"), ds, failed_login_sql(user_id, today));
    if (verdict != LoginVerdict::Accepted)
        raise_error(refusal_message(verdict));

    // The session globals are set only after judge_user returns Accepted.
    g.setUserCode(row->user_id);
    g.setUserTypeNo(row->user_type_no);
    g.setUserLevel(row->level_no);
    g.setUserSection(row->section);
    g.setLoadAllRecordOverride(row->load_all_record_override == QLatin1String("Y"));
    // The success counter is updated last, after the globals are set. A failure in this statement
    // still raises, even though the globals are already filled.
    login_request(connection, QStringLiteral("ExecSql"), ds, success_count_sql(user_id));
    return *row;
}

QString server_port_override(TdbOClientConnection &connection, TdbOClientDataset &ds)
{
    // Any AppError or SilentAbort from the query is treated as "no override", so an older server
    // without get_serverport does not block the login.
    try {
        login_request(connection, QStringLiteral("MetaSql"), ds, QStringLiteral("select serverport from get_serverport"));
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

