/*
 * Answers single questions for screens by building one SQL text per question and running it as
 * "MetaSql" on a fresh RoutineDataset through the framework module's connection, then reading the
 * first row. Calls share no state beyond that module. Numeric answers fall back to 0 when no row
 * or column comes back. check_exe_version instead uses the connection it is given.
 */
#include "dataaccess/dm/db_checks.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/version_info.h"
#include "dataaccess/dm/zdm_master.h"

namespace {

// Every query passes through here, so a missing framework module goes to raise_error before the
// pointer is dereferenced.
Tzdm_master &framework_module()
{
    if (!zdm_master)
        raise_error(QStringLiteral("The framework data module does not exist"));
    return *zdm_master;
}

// Runs a query through the framework module's connection on the call's own dataset; true when it
// answered a row.
bool ask(RoutineDataset &ds, const QString &sql)
{
    run_remote_query(framework_module().client_connection, QStringLiteral("MetaSql"), &ds, sql);
    return ds.hasRows();
}

double column_number(const RoutineDataset &ds, const char *column)
{
    // When there is no row or no such column, the result is 0.0 instead of a read from an empty
    // answer. A rate, factor or result the database did not return therefore reaches the caller as
    // 0.
    const TDataField *field = ds.hasRows() ? ds.FindField(QString::fromLatin1(column)) : nullptr;
    return field ? field->asFloat() : 0.0;
}

QString object_select(DbObjectKind kind)
{
    switch (kind) {
    case DbObjectKind::Table:
        return QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ");
    case DbObjectKind::Procedure:
        return QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME =");
    case DbObjectKind::Udf:
        break;
    }
    // Udf, and any value outside the enum, ends here, so the switch needs no default. Every text
    // ends at its equals sign, and the caller appends the quoted name.
    return QStringLiteral("SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = ");
}

} // namespace

void user_function_rights(const QString &program_id, const QString &user_id, int user_level,
                          QString &function_auth, QString &function_list)
{
    Q_UNUSED(user_level);
    RoutineDataset ds;
    // program_id fills both the third and the fourth argument of the procedure; both outputs are
    // read from the first row.
    ask(ds, QStringLiteral("select ofunctionauth,ofunctionlist from sp_zgetusersecuredfunction(")
                + quoted_str(user_id) + QStringLiteral(",'N',") + quoted_str(program_id) + QStringLiteral(",")
                + quoted_str(program_id) + QStringLiteral(")"));
    function_auth = ds.firstText(QStringLiteral("ofunctionauth"));
    function_list = ds.firstText(QStringLiteral("ofunctionlist"));
}

QString user_display_programs(const QString &user_id)
{
    RoutineDataset ds;
    ask(ds, QStringLiteral("select OUSERSECUREDPGMID from sp_zgetuserdisplaypgmid(") + quoted_str(user_id)
                + QStringLiteral(")"));
    return ds.firstText(QStringLiteral("OUSERSECUREDPGMID"));
}

double exchange_rate(const QString &currency_id, const QDate &date)
{
    RoutineDataset ds;
    ask(ds, QStringLiteral("select orate from SP_ZGETCURRATE(") + quoted_str(currency_id)
                + QStringLiteral(",") + quoted_date(date) + QStringLiteral(")"));
    return column_number(ds, "orate");
}

bool value_in_use(const QString &table_name, const QString &column_name, const QString &value)
{
    RoutineDataset ds;
    ask(ds, QStringLiteral("select oresult from sp_itemisuseing(") + quoted_str(table_name.toLower())
                + QStringLiteral(",") + quoted_str(column_name.toLower()) + QStringLiteral(",")
                + quoted_str(value) + QStringLiteral(")"));
    // oresult comes back as a number, and int() drops any fraction: 1 means in use, while 0 or 0.9
    // do not.
    return int(column_number(ds, "oresult")) > 0;
}

double conversion_factor(const QString &unit_no, const QString &stock_unit_no)
{
    // Equal unit codes skip the round trip and give 1.0. Any other pair with no answer row gives
    // 0.0 through column_number.
    if (unit_no == stock_unit_no)
        return 1.0;
    RoutineDataset ds;
    ask(ds, QStringLiteral("select otranvalue from sp_findunittranvalue(") + quoted_str(unit_no)
                + QStringLiteral(",") + quoted_str(stock_unit_no) + QStringLiteral(")"));
    return column_number(ds, "otranvalue");
}

bool db_object_exists(DbObjectKind kind, const QString &name)
{
    RoutineDataset ds;
    // Existence means the catalogue query answered at least one row.
    return ask(ds, object_select(kind) + quoted_str(name));
}

QString db_object_missing_message(DbObjectKind kind, const QString &name)
{
    switch (kind) {
    case DbObjectKind::Table:
        return QStringLiteral("Table: ") + name + QStringLiteral(" is missing!");
    case DbObjectKind::Procedure:
        return QStringLiteral("Stored Procedure: ") + name + QStringLiteral(" is missing!");
    case DbObjectKind::Udf:
        break;
    }
    return QStringLiteral("UDF: ") + name + QStringLiteral(" is missing!");
}

bool table_exists(const QString &name)
{
    return db_object_exists(DbObjectKind::Table, name);
}

bool procedure_exists(const QString &name)
{
    return db_object_exists(DbObjectKind::Procedure, name);
}

bool udf_exists(const QString &name)
{
    return db_object_exists(DbObjectKind::Udf, name);
}

QString check_exe_version(TdbOClientConnection *connection, const QString &field_name, QString &text,
                          QString *request_error, QString *version_error)
{
    QString file_version;
    // exe_version_info fills text, which is returned as it is when the versions match.
    exe_version_info(file_version, text);
    const int have = version_number(file_version);

    QString expected = rvglobal1().CompVersionNo();
    int want = 0;
    try {
        // The session's CompVersionNo wins. Only when it is empty is setup read, and then through
        // the caller's connection, not the framework module's.
        if (expected.isEmpty()) {
            RoutineDataset ds;
            run_remote_query(connection, QStringLiteral("MetaSql"), &ds,
                             QStringLiteral("Select ") + field_name + QStringLiteral(" from setup"));
            expected = ds.firstText(field_name);
        }
        want = version_number(expected);
    } catch (const RequestError &e) {
        // the user still learns why the expected version could not be read, before the version error
        if (request_error)
            *request_error = e.message();
        want = 0;
    } catch (...) {
        // an unreadable expected version counts as 0, which no program file matches
        want = 0;
    }
    // A match returns at once and leaves version_error untouched.
    if (have == want)
        return text;
    text = QStringLiteral("ERROR");
    // With no dm_master1, or any LanguageID other than "E", the Chinese message is used.
    const bool english = dm_master1 && dm_master1->LanguageID == QLatin1StringView("E");
    const QString error =
        (english ? QStringLiteral("Exe Version Error: pls. get Version ") + expected
                       + QStringLiteral(" from Administrator!")
                 : QStringLiteral("版本错误:请到管理员处获得版本:") + expected + QStringLiteral(" 的程序!"));
    if (version_error)
        *version_error = error;
    return text;
}
