#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The SMTP settings of the company setup (the single row of table setup).
struct SmtpSettings
{
    QString server;        // SMTPSERVER
    int port = 0;          // SMTPPORT
    QString account;       // USERACCOUNT
    QString user_name;     // USERNAME: the sender's name
    QString email_address; // USEREMAILADDRESS: the sender's address
};

// How a mailing ended.
enum class MailResult {
    Cancelled, // no recipient given: nothing is said
    Sent,      // the screen shows "Email is sent with success." (information)
    Failed,    // the screen shows "Email is sent with failure, pls. check the setup parameters." (error)
};
// The message the screen shows for a result; empty for Cancelled.
QString mail_result_message(MailResult result);

// Mails files through the setup's SMTP server. The caller asks for the recipient and reads the setup
// row (std::nullopt when there is none). An empty recipient ends at once (the user cancelled).
// Raises "Error: Table setup is no record, consult Administrator" without a setup row and
// "Error: SMTP setup is not completed" when the server, the port or the account is missing.
// Then sends a plain-text message with one attachment per line of attachments. Shows no box: the screen
// tells the user with mail_result_message. The screen keeps handling events while the message goes out; a
// server that stays silent for 10 seconds ends the attempt.
MailResult send_file_by_mail(const std::optional<SmtpSettings> &setup, const QString &recipient,
                             const QString &subject, const QString &body, const QString &attachments);

// The sending itself, without message boxes: false with the reason in error when it fails.
bool send_mail(const SmtpSettings &setup, const QString &recipient, const QString &subject,
               const QString &body, const QStringList &attachment_files, QString *error = nullptr);
