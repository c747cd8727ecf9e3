/*
 * Builds the SQL of the message list and runs it on dm_master1's connection. The statement always
 * starts with list_base_filter for ZMSGDTL after "where". Further conditions come from
 * add_date_condition and add_condition; because started is already true, those helpers are told
 * that a condition already precedes theirs.
 */
#include "shell/zmsgmas1_rules.h"

#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/sql_builders.h"

QString user_message_list_sql(const UserMessageChoice &choice)
{
    bool started = true;
    QString sql = QStringLiteral("select * from RV_USERMSG where ")
                  + list_base_filter(QStringLiteral("ZMSGDTL")) + QLatin1Char('\n');
    if (choice.from.isValid())
        sql += add_date_condition(started, QStringLiteral("SendDate"), QStringLiteral(">="), choice.from);
    // The end day is taken whole by asking for less than the next day: to = D gives SendDate <
    // D+1.
    if (choice.to.isValid())
        sql += add_date_condition(started, QStringLiteral("SendDate"), QStringLiteral("<"),
                                  choice.to.addDays(1));
    // The line break follows the date conditions only when at least one of them was added.
    if (choice.from.isValid() || choice.to.isValid())
        sql += QLatin1Char('\n');
    switch (choice.status) {
    case UserMessageChoice::Unread:
        sql += add_condition(started, QStringLiteral("Status"), QStringLiteral("="), QStringLiteral("U"))
               + QLatin1Char('\n');
        break;
    case UserMessageChoice::Read:
        sql += add_condition(started, QStringLiteral("Status"), QStringLiteral("="), QStringLiteral("R"))
               + QLatin1Char('\n');
        break;
    default:
        break;
    }
    // Without bySendDate the statement has no order clause.
    if (choice.bySendDate)
        sql += QStringLiteral(" order by SendDate");
    return sql;
}

void load_user_messages(TdbOClientDataset *dataset, const UserMessageChoice &choice)
{
    // The statement runs as a remote query named MetaSql on dm_master1's client connection, and
    // its rows go into dataset.
    run_remote_query(dm_master1->client_connection, QStringLiteral("MetaSql"), dataset,
                     user_message_list_sql(choice));
}
