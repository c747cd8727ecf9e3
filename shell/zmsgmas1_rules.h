#pragma once

#include <QDate>
#include <QString>

class TdbOClientDataset;

// The rules of the message list that need no window: which of the user's messages it lists.

// What the list was asked for: a range of send days (an invalid date leaves that end open), the status
// and the order.
struct UserMessageChoice
{
    QDate from;
    QDate to; // a whole day: its messages up to midnight are in
    enum Status { All = 0, Unread = 1, Read = 2 };
    int status = All;
    bool bySendDate = true;
};

// The statement of the list: only the messages the session's user sent or received (the others'
// messages are theirs), within the choice.
QString user_message_list_sql(const UserMessageChoice &choice);

// Reads the messages of the choice into dataset.
void load_user_messages(TdbOClientDataset *dataset, const UserMessageChoice &choice);
