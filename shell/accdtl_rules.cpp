/*
 * Serves the account screen's analysis codes without a window. It builds the statements that store
 * an account's list, reads the stored lines and single descriptions through MetaSql queries on
 * dm_masterac's connection, and supplies the status and level conditions of the account searches.
 */
#include "shell/accdtl_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/client/routine_dataset.h"
#include "dataaccess/dm/dm_masterac.h"
#include "dataaccess/routines/sql_builders.h"

QStringList analysis_code_statements(const QString &accountNo, const QStringList &codes,
                                     const QString &userCode)
{
    const QString account = quoted_str(accountNo);
    QString remove = QStringLiteral("delete from aarefm where accountno=") + account;
    QStringList kept;
    for (const QString &code : codes)
        kept << quoted_str(code);
    // With an empty list nothing is excluded, so every stored code of the account is deleted. With
    // codes A and B, those two stay and all other codes of the account are deleted.
    if (!kept.isEmpty())
        remove += QStringLiteral(" and ano not in (") + kept.join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList statements{remove};
    const QString user = quoted_str(userCode);
    for (const QString &code : codes) {
        const QString ano = quoted_str(code);
        // Selecting from the one-row rdb$database under "not exists" inserts a code only when the
        // account lacks it, so a row kept from before keeps its first staff.
        statements << QStringLiteral("insert into aarefm (accountno,ano,firststaff,laststaff) select ")
                          + account + QLatin1Char(',') + ano + QLatin1Char(',') + user + QLatin1Char(',')
                          + user
                          + QStringLiteral(
                              " from rdb$database where not exists (select 1 from aarefm where accountno=")
                          + account + QStringLiteral(" and ano=") + ano + QLatin1Char(')');
    }
    return statements;
}

QString analysis_code_of_line(const QString &line)
{
    // The text before the first ";"; a line without one is returned whole.
    return line.section(QLatin1Char(';'), 0, 0);
}

QStringList account_analysis_lines(const QString &accountNo)
{
    RoutineDataset codes;
    run_remote_query(
        dm_masterac->client_connection, QStringLiteral("MetaSql"), &codes,
        QStringLiteral("select a.ano,c.description from aarefm a, acodem c where a.ano=c.ano and "
                       "accountno=")
            + quoted_str(accountNo) + QStringLiteral(" order by a.ano"));
    QStringList lines;
    // Both parts are trimmed, so padding in the stored values reaches neither the list nor
    // btn_newClick's duplicate check.
    for (codes.First(); !codes.Eof(); codes.Next())
        lines << codes.Field(0)->asString().trimmed() + QLatin1Char(';')
                     + codes.Field(1)->asString().trimmed();
    return lines;
}

std::optional<QString> analysis_code_description(const QString &code)
{
    RoutineDataset ds;
    run_remote_query(dm_masterac->client_connection, QStringLiteral("MetaSql"), &ds,
                     QStringLiteral("select description from acodem where ano=") + quoted_str(code));
    if (!ds.hasRows())
        return std::nullopt;
    return ds.Field(0)->asString().trimmed();
}

void open_analysis_codes_in_use(TdbOClientDataset &codes)
{
    // Closed first so that the dataset is read again with the filter in place.
    codes.Close();
    codes.setFilter(QStringLiteral("STATUS='O'"));
    codes.Open();
}

QString accounts_in_service_condition()
{
    return QStringLiteral("Status='O'");
}

QString parent_accounts_condition()
{
    return QStringLiteral("Status='O' and LevelNo='G'");
}
