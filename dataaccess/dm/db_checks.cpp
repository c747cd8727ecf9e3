#include "dataaccess/dm/db_checks.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/version_info.h"
#include "dataaccess/dm/zdm_master.h"

namespace {

Tzdm_master &framework_module()
{
    if (!zdm_master)
        raise_error(QStringLiteral("The framework data module does not exist"));
    return *zdm_master;
}

// Runs a query on a work dataset of the framework module; true when it answered a row.
bool ask(TdbOClientDataset *ds, const QString &sql)
{
    run_remote_query(framework_module().client_connection, QStringLiteral("MetaSql"), ds, sql);
    return ds->Active() && !ds->IsEmpty();
}

QString column_text(TdbOClientDataset *ds, const char *column)
{
    const TDataField *field =
        ds->Active() && !ds->IsEmpty() ? ds->FindField(QString::fromLatin1(column)) : nullptr;
    return field ? field->asString() : QString();
}

double column_number(TdbOClientDataset *ds, const char *column)
{
    const TDataField *field =
        ds->Active() && !ds->IsEmpty() ? ds->FindField(QString::fromLatin1(column)) : nullptr;
    return field ? field->asFloat() : 0.0;
}

bool object_exists(const QString &select, const QString &name, bool show_missing, const QString &kind)
{
    if (ask(framework_module().cds_query1, select + quoted_str(name)))
        return true;
    if (show_missing)
        show_message_kind(kind + name + QStringLiteral(" is missing!"), mkInformation);
    return false;
}

} // namespace

void user_function_rights(const QString &program_id, const QString &user_id, int user_level,
                          QString &function_auth, QString &function_list)
{
    Q_UNUSED(user_level);
    TdbOClientDataset *ds = framework_module().cds_query1;
    ask(ds, QStringLiteral("select ofunctionauth,ofunctionlist from sp_zgetusersecuredfunction(") +
                quoted_str(user_id) + QStringLiteral(",'N',") + quoted_str(program_id) + QStringLiteral(",") +
                quoted_str(program_id) + QStringLiteral(")"));
    function_auth = column_text(ds, "ofunctionauth");
    function_list = column_text(ds, "ofunctionlist");
}

QString user_display_programs(const QString &user_id)
{
    TdbOClientDataset *ds = framework_module().cds_query1;
    ask(ds, QStringLiteral("select OUSERSECUREDPGMID from sp_zgetuserdisplaypgmid(") + quoted_str(user_id) +
                QStringLiteral(")"));
    return column_text(ds, "OUSERSECUREDPGMID");
}

double exchange_rate(const QString &currency_id, const QDate &date)
{
    TdbOClientDataset *ds = framework_module().cds_query2;
    ask(ds, QStringLiteral("select orate from SP_ZGETCURRATE(") + quoted_str(currency_id) +
                QStringLiteral(",") + quoted_date(date) + QStringLiteral(")"));
    return column_number(ds, "orate");
}

bool value_in_use(const QString &table_name, const QString &column_name, const QString &value)
{
    TdbOClientDataset *ds = framework_module().cds_query1;
    ask(ds, QStringLiteral("select oresult from sp_itemisuseing(") + quoted_str(table_name.toLower()) +
                QStringLiteral(",") + quoted_str(column_name.toLower()) + QStringLiteral(",") +
                quoted_str(value) + QStringLiteral(")"));
    const int result = int(column_number(ds, "oresult"));
    ds->Close();
    return result > 0;
}

double conversion_factor(const QString &unit_no, const QString &stock_unit_no)
{
    if (unit_no == stock_unit_no)
        return 1.0;
    TdbOClientDataset *ds = framework_module().cds_query1;
    ask(ds, QStringLiteral("select otranvalue from sp_findunittranvalue(") + quoted_str(unit_no) +
                QStringLiteral(",") + quoted_str(stock_unit_no) + QStringLiteral(")"));
    const double factor = column_number(ds, "otranvalue");
    ds->Close();
    return factor;
}

bool table_exists(const QString &name, bool show_missing)
{
    return object_exists(QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "), name,
                         show_missing, QStringLiteral("Table: "));
}

bool procedure_exists(const QString &name, bool show_missing)
{
    return object_exists(QStringLiteral("SELECT 1 FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME ="), name,
                         show_missing, QStringLiteral("Stored Procedure: "));
}

bool udf_exists(const QString &name, bool show_missing)
{
    return object_exists(QStringLiteral("SELECT 1 FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME = "), name,
                         show_missing, QStringLiteral("UDF: "));
}

QString check_exe_version(TdbOClientConnection *connection, const QString &field_name, QString &text)
{
    QString file_version;
    exe_version_info(file_version, text);
    const int have = version_number(file_version);

    QString expected = rvglobal1().CompVersionNo();
    int want = 0;
    try {
        if (expected.isEmpty()) {
            TdbOClientDataset *ds = framework_module().cds_query1;
            run_remote_query(connection, QStringLiteral("MetaSql"), ds,
                             QStringLiteral("Select ") + field_name + QStringLiteral(" from setup"));
            expected = column_text(ds, qPrintable(field_name));
        }
        want = version_number(expected);
    } catch (...) {
        // an unreadable expected version counts as 0, which no program file matches
        want = 0;
    }
    if (have == want)
        return text;
    text = QStringLiteral("ERROR");
    const bool english = dm_master1 && dm_master1->LanguageID == QLatin1StringView("E");
    show_message_kind(english ? QStringLiteral("Exe Version Error: pls. get Version ") + expected +
                                    QStringLiteral(" from Administrator!")
                              : QStringLiteral("版本错误:请到管理员处获得版本:") + expected +
                                    QStringLiteral(" 的程序!"),
                      mkError);
    return text;
}
