#pragma once

#include <QDate>
#include <QString>

// The rules of the message screens that need no window: the condition of the message search.

// What the search dialog was given; an empty text or an invalid date asks nothing of its column.
struct MessageSearch
{
    QDate from;
    QDate to; // a whole day: a message sent that evening is in
    QString sender;
    QString receiver;
    QString message;    // contained, letter case ignored
    QString userAction; // contained, letter case ignored
    enum Status { All = 0, Unread = 1, Read = 2 };
    int status = All;
};

// The condition on RV_USERMSG of the search, "1=1" when nothing is asked; every value is quoted.
QString message_search_condition(const MessageSearch &search);
