/*
 * Database-side rules of the main menu. Each query function runs one statement through
 * run_remote_query on zdm_master's or dm_master1's connection, into a local RoutineDataset, and
 * turns the rows into plain values. The filters work on strings alone. GrantedPrograms parses a
 * program list on each call and serves both the menu filter and the single-program check, so the
 * menus and the dispatch give the same answer.
 */
#include "shell/zmainmenu_rules.h"

#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QSet>

// A level of 99 or above passes; 98 does not.
bool may_grant_rights(int level)
{
    return level >= 99;
}

QList<MenuEntry> menu_definition(const QString &languageId)
{
    RoutineDataset ds;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
        QStringLiteral(" select menuid,menutitle,programid,parentmenuid,description from SP_GETMENUITEM(")
            + quoted_str(languageId) + QStringLiteral(" ) order by menuid"));
    QList<MenuEntry> entries;
    // The Active test stops the loop when the query left no open dataset, which gives an empty
    // list. Each field is trimmed.
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
        entries.append(MenuEntry{field_trimmed(ds, "menuid"), field_trimmed(ds, "menutitle"),
                                 field_trimmed(ds, "programid"), field_trimmed(ds, "parentmenuid"),
                                 field_trimmed(ds, "description")});
    return entries;
}

namespace {

// The programs a user may be offered: whole program ids ("PO" must not grant "P"), or every one.
struct GrantedPrograms
{
    // "*" counts only as the whole trimmed text; "*,PO" is not every program. Each id is trimmed
    // and uppercased, so " po , inv " gives {PO, INV}.
    explicit GrantedPrograms(const QString &programs)
    {
        const QString text = programs.trimmed();
        all = text == QLatin1String("*");
        for (const QString &id : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids.insert(id.trimmed().toUpper());
    }
    // The three reserved ids are refused to anyone but SUPERVISOR (any case), even with "*".
    // Otherwise an exact, case-blind match is needed, so "PO" does not grant "PO01".
    bool offers(const QString &programId, const QString &userId) const
    {
        const QString upperId = programId.toUpper();
        if ((upperId == QLatin1String("CHECK") || upperId == QLatin1String("ZPGMMAS")
             || upperId == QLatin1String("ZMENUSET"))
            && userId.toUpper() != QLatin1String("SUPERVISOR"))
            return false;
        return all || ids.contains(upperId);
    }
    bool all = false;
    QSet<QString> ids;
};

} // namespace

// Menus (empty id) and separators always pass; hiding the ones left empty is build_main_menu's
// job.
QList<MenuEntry> menu_entries_for_user(const QList<MenuEntry> &entries, const QString &userId,
                                       const QString &programs)
{
    const GrantedPrograms granted(programs);
    QList<MenuEntry> seen;
    for (const MenuEntry &e : entries) {
        if (!e.programId.isEmpty() && e.programId != QLatin1String("-")
            && !granted.offers(e.programId, userId))
            continue;
        seen.append(e);
    }
    return seen;
}

// An empty id is refused even when the list is "*".
bool program_listed_for_user(const QString &programId, const QString &userId, const QString &programs)
{
    return !programId.isEmpty() && GrantedPrograms(programs).offers(programId, userId);
}

// Only the first row's value is read; without a row the session value stays unchanged.
void load_setup_program_parameters()
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select pgmparameter from setup"));
    if (ds.hasRows())
        rvglobal1().setPgmParameter(field_trimmed(ds, "pgmparameter"));
}

// An unknown program gives false; the group is compared trimmed and uppercased.
bool program_is_new_list(const QString &programId)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select m.reportgroup from rv_pgm m where m.programid=")
                         + quoted_str(programId));
    return ds.hasRows() && field_trimmed(ds, "reportgroup").toUpper() == QLatin1String("PGM2");
}

// Because of the left join, key1id is empty when rv_parameter has no row for the program; with
// several rows, the first row's values are used.
std::optional<ProgramDefinition> program_definition(const QString &programId)
{
    RoutineDataset ds;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
        QStringLiteral("select p.programid,p.isreport, r.key1id from rv_pgm p left join rv_parameter r "
                       "on p.programid=r.key1id where p.programid=")
            + quoted_str(programId));
    if (!ds.hasRows())
        return std::nullopt;
    return ProgramDefinition{field_trimmed(ds, "isreport"), field_trimmed(ds, "key1id")};
}

// No result is read; errors from the call reach the caller.
void clear_temp_tables()
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), &ds,
                     QStringLiteral("EXECUTE PROCEDURE SP_HOUSEKEEPING null"));
}

// Rows sorted by key1id put each program's parameters together. For example, rows A:X, A:Y, B:Z
// give header, '  <A'+, X, Y, '    />'+, '  <B'+, Z, '    />'+, footer. A null pvalue becomes "".
// The open flag keeps the first group from emitting a closing line, and an empty table gives only
// the two outer lines.
QStringList parameter_dump_lines()
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select key1id, key2id, key2id || '=\"' || coalesce(pvalue, '') || '\"' "
                                    "as parmstring from rv_parameter order by key1id, key2id"));
    QStringList lines;
    lines << QStringLiteral("'<PgmParameter>'+");
    QString current;
    bool open = false;
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next()) {
        const QString key1 = field_trimmed(ds, "key1id");
        if (!open || key1 != current) {
            if (open)
                lines << QStringLiteral("'    />'+");
            lines << QStringLiteral("'  <") + key1 + QStringLiteral("'+");
            current = key1;
            open = true;
        }
        lines << QStringLiteral("'    ") + field_trimmed(ds, "parmstring") + QStringLiteral("'+");
    }
    if (open)
        lines << QStringLiteral("'    />'+");
    lines << QStringLiteral("'</PgmParameter>';");
    return lines;
}
