#include "shell/zmainmenu_rules.h"

#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/sql_builders.h"

#include <QSet>

QList<MenuEntry> menu_definition(const QString &languageId)
{
    RoutineDataset ds;
    run_remote_query(
        zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
        QStringLiteral(" select menuid,menutitle,programid,parentmenuid,description from SP_GETMENUITEM(")
            + quoted_str(languageId) + QStringLiteral(" ) order by menuid"));
    QList<MenuEntry> entries;
    for (ds.First(); ds.Active() && !ds.Eof(); ds.Next())
        entries.append(MenuEntry{field_trimmed(ds, "menuid"), field_trimmed(ds, "menutitle"),
                                 field_trimmed(ds, "programid"), field_trimmed(ds, "parentmenuid"),
                                 field_trimmed(ds, "description")});
    return entries;
}

QList<MenuEntry> menu_entries_for_user(const QList<MenuEntry> &entries, const QString &userId,
                                       const QString &programs)
{
    const QString user = userId.toUpper();
    const QString granted_text = programs.trimmed();
    // whole program ids: "PO" must not grant "P"
    QSet<QString> granted;
    for (const QString &id : granted_text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        granted.insert(id.trimmed().toUpper());
    const bool all = granted_text == QLatin1String("*");
    QList<MenuEntry> seen;
    for (const MenuEntry &e : entries) {
        const QString upperId = e.programId.toUpper();
        if ((upperId == QLatin1String("CHECK") || upperId == QLatin1String("ZPGMMAS")
             || upperId == QLatin1String("ZMENUSET"))
            && user != QLatin1String("SUPERVISOR"))
            continue;
        if (!e.programId.isEmpty() && e.programId != QLatin1String("-") && !all && !granted.contains(upperId))
            continue;
        seen.append(e);
    }
    return seen;
}

void load_setup_program_parameters()
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select pgmparameter from setup"));
    if (ds.hasRows())
        rvglobal1().setPgmParameter(field_trimmed(ds, "pgmparameter"));
}

bool program_is_new_list(const QString &programId)
{
    RoutineDataset ds;
    run_remote_query(zdm_master->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select m.reportgroup from rv_pgm m where m.programid=")
                         + quoted_str(programId));
    return ds.hasRows() && field_trimmed(ds, "reportgroup").toUpper() == QLatin1String("PGM2");
}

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

void clear_temp_tables()
{
    RoutineDataset ds;
    run_remote_query(dm_master1->client_connection, QStringLiteral("ExecSql"), &ds,
                     QStringLiteral("EXECUTE PROCEDURE SP_HOUSEKEEPING null"));
}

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
