/*
 * Works out how the letter launcher opens a program id and checks the session user's rights for
 * it, using the master data modules' shared query dataset and the server's rights lookup.
 * letter_program_kind reads only the first catalogue row and closes the shared dataset before it
 * returns. check_letter_program_rights leaves the rights and function list in the session globals
 * for the screen that opens next.
 */
#include "trustee/letter2_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QScopeGuard>

namespace {

// Reads a column by name and trims it. A column the result does not have gives an empty string.
QString column_text(const TdbOClientDataset &ds, const QString &name)
{
    const TDataField *f = ds.FindField(name);
    return f ? f->asString().trimmed() : QString();
}

} // namespace

TLetterProgramKind letter_program_kind(const QString &programId)
{
    TdbOClientDataset *ds = zdm_master->cds_query1;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), ds,
        QStringLiteral("select p.programid,p.isreport, r.key1id from rv_pgm p left join rv_parameter r "
                       "on p.programid=r.key1id where p.programid=")
            + quoted_str(programId));
    // Runs on every exit after the query, including the raise below, so cds_query1 is left closed
    // for its next user.
    auto close = qScopeGuard([ds] { ds->Close(); });
    if (!ds->Active() || ds->IsEmpty())
        raise_error(QStringLiteral("No Program definition, Call Administrator!"));
    // Only the first row is read. The join matches r.key1id to the program id, so every row it
    // gives carries the same KEY1ID.
    ds->First();
    // ISREPORT is checked before the parameter join, so a report that also has list parameters
    // still goes to the report centre.
    if (column_text(*ds, QStringLiteral("ISREPORT")).toUpper() == QLatin1String("Y"))
        return TLetterProgramKind::Report;
    if (!column_text(*ds, QStringLiteral("KEY1ID")).isEmpty())
        return TLetterProgramKind::List;
    return TLetterProgramKind::Form;
}

void check_letter_program_rights(const QString &programId)
{
    const QString user = rvglobal1().UserCode();
    if (user.trimmed().isEmpty())
        raise_error(QStringLiteral("User code is null !"));
    QString rights, functions;
    user_function_rights(programId, user, rvglobal1().UserLevel(), rights, functions);
    // A single 'Y' anywhere in the rights string grants entry, and an empty string is refused.
    if (!rights.contains(QLatin1Char('Y'))) {
        // Without a dm_master1 the refusal is given in the Chinese wording.
        const bool english = dm_master1 && dm_master1->LanguageID == QLatin1String("E");
        raise_error(english ? QStringLiteral("User has no Security!")
                            : QStringLiteral("您没有权限使用该模块,请与管理员联系 !"));
    }
    // These are stored only after the check passes, so a refusal leaves the session's earlier
    // PgmFunkey and PgmFunList in place.
    rvglobal1().setPgmFunkey(rights);
    rvglobal1().setPgmFunList(functions);
}

QString letter_program_of_button(const QString &componentName)
{
    return componentName.trimmed().toUpper();
}
