#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The mailbox through which a server publishes its address: a sender mails a body such as a sortable
// stamp, "#" and the address under the discovery subject, and every login reads the whole mailbox.
struct Pop3Mailbox
{
    QString host; // empty: no mailbox is configured, discovery answers "localhost" at once
    int port = 110;
    QString user;
    QString password;
    int timeout_ms = 8000; // for the connection and for each transfer
};

// One mail split into what discovery needs: the decoded subject and the decoded body text.
struct MailText
{
    QString subject;
    QString body;
};
MailText parse_mail(const QByteArray &raw);

// The address the bodies publish: the bodies sorted without regard to case, the last one trimmed, the text
// after its first "#", at most 100 characters, trimmed. "localhost" when that leaves nothing.
QString address_from_bodies(QStringList bodies);

// Reads every mail of the mailbox and returns the address published under subject (upper-cased; empty
// means "QXSOFT"). Mails are only read, never deleted. Any failure ends the read with "localhost" or the
// address reached so far; the user is never asked anything.
QString discover_server_address(const Pop3Mailbox &mailbox, const QString &subject);
