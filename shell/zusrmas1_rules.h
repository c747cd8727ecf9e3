#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The rules of the user list that need no window: which users and programs it lists.

// Which users by status: 0 those in service ("O"), 1 those out of it ("X"), 2 all.
enum class UserStatusChoice { Active = 0, Inactive = 1, All = 2 };

// One program a user may run, as the list shows it.
struct UserProgramRow
{
    QString userId;
    QString name;
    QString section;
    int levelNo = 0;
    QString userTypeNo;
    QString equalUserId;
    QString status;
    QString programId;
    QString description;  // the program's, "(Secured by: <user>)" appended when another user granted it
    QString functionAuth; // one "Y"/"N" per rights position
    QStringList functionCaptions; // the program's rights captions, trimmed
    QString securedBy;
};

// The statement: the users of the range (range_bounds: an empty range is every user) and their
// programs (sp_zusrmas1), those of the status, in user and program order.
QString user_program_list_sql(const QString &fromUser, const QString &toUser, UserStatusChoice status);

// The rows of that statement.
QList<UserProgramRow> user_program_rows(const QString &fromUser, const QString &toUser,
                                        UserStatusChoice status);
