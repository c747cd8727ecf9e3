/*
 * Builds the statement that lists the users of a range with the programs sp_zusrmas1 gives them,
 * filtered by status, and turns its answer into UserProgramRow values. user_program_rows sends the
 * statement through the master data module's client connection and reads each answer row by field
 * name.
 */
#include "shell/zusrmas1_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"
#include "dataaccess/routines/text_lists.h"

QString user_program_list_sql(const QString &fromUser, const QString &toUser, UserStatusChoice status)
{
    // Both ends are trimmed first, so blank or space-only input reaches range_bounds as empty.
    const RangeBounds bounds = range_bounds(fromUser.trimmed(), toUser.trimmed());
    QString sql = QStringLiteral("select o.* from sp_zusrmas1(") + quoted_str(bounds.from) + QLatin1Char(',')
                  + quoted_str(bounds.to) + QStringLiteral(") o");
    // Active keeps status 'O' and Inactive keeps 'X'; All adds no where clause.
    switch (status) {
    case UserStatusChoice::Active:
        sql += QStringLiteral(" where o.ostatus='O'");
        break;
    case UserStatusChoice::Inactive:
        sql += QStringLiteral(" where o.ostatus='X'");
        break;
    case UserStatusChoice::All:
        break;
    }
    // Ordering by user, then program, keeps each user's programs next to each other.
    return sql + QStringLiteral(" order by o.ouserid,o.oprogramid");
}

QList<UserProgramRow> user_program_rows(const QString &fromUser, const QString &toUser,
                                        UserStatusChoice status)
{
    RoutineDataset q;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &q,
                     user_program_list_sql(fromUser, toUser, status));
    // A field the answer lacks reads as an empty string, and every value is trimmed.
    auto text = [&q](const char *name) {
        const TDataField *f = q.FindField(QLatin1String(name));
        return f ? f->asString().trimmed() : QString();
    };
    QList<UserProgramRow> rows;
    // When the query did not open, the loop never runs and the list comes back empty.
    for (q.First(); q.Active() && !q.Eof(); q.Next()) {
        UserProgramRow r;
        r.userId = text("ouserid");
        r.name = text("oname");
        r.section = text("osection");
        // A level that is empty or not a number becomes 0.
        r.levelNo = text("olevelno").toInt();
        r.userTypeNo = text("ousertypeno");
        r.equalUserId = text("oequaluserid");
        r.status = text("ostatus");
        r.programId = text("oprogramid");
        r.securedBy = text("osecurebyuserid");
        r.description = text("opgmdescription");
        // For example, "Sales entry" secured by ADMIN becomes "Sales entry(Secured by: ADMIN)",
        // with no space before the bracket.
        if (!r.securedBy.isEmpty())
            r.description += QStringLiteral("(Secured by: ") + r.securedBy + QLatin1Char(')');
        r.functionAuth = text("ofunctionauth");
        // The function list is split on commas, and each caption is trimmed.
        for (const QString &caption : split_commas(text("ofunctionlist")))
            r.functionCaptions << caption.trimmed();
        rows.append(r);
    }
    return rows;
}
