/*
 * Turns a MessageSearch into the text of a condition on the message columns. It starts from 1=1 so
 * that each condition asked for can simply be appended with " and". Every value passes through
 * quoted_date or quoted_str.
 */
#include "shell/zmsgdtl_rules.h"

#include "dataaccess/routines/sql_builders.h"

QString message_search_condition(const MessageSearch &search)
{
    QString filter = QStringLiteral("1=1");
    if (search.from.isValid())
        filter += QStringLiteral(" and SendDate>=") + quoted_date(search.from);
    // The end day counts whole because the condition asks for less than the following day: to =
    // day D gives SendDate < D+1, so a message sent late on D is included.
    if (search.to.isValid())
        filter += QStringLiteral(" and SendDate<") + quoted_date(search.to.addDays(1));
    if (!search.sender.isEmpty())
        filter += QStringLiteral(" and SendFromUserID=") + quoted_str(search.sender);
    if (!search.receiver.isEmpty())
        filter += QStringLiteral(" and SendToUserID=") + quoted_str(search.receiver);
    if (!search.message.isEmpty())
        filter += QStringLiteral(" and Msg containing ") + quoted_str(search.message);
    if (!search.userAction.isEmpty())
        filter += QStringLiteral(" and userAction containing ") + quoted_str(search.userAction);
    // Any status other than 1 or 2, such as 0 or -1, adds no status condition.
    switch (search.status) {
    case MessageSearch::Unread:
        filter += QStringLiteral(" and Status='U'");
        break;
    case MessageSearch::Read:
        filter += QStringLiteral(" and Status='R'");
        break;
    default:
        break;
    }
    return filter;
}
