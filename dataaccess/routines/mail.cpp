/*
 * Sends mail through an SMTP server with libcurl. build_message assembles the whole MIME message
 * in memory first, a plain-text body plus base64 attachments, so an unreadable attachment fails
 * before any connection is made; curl_send then uploads it from memory through read_upload.
 * send_mail runs curl_send on a worker thread while a local event loop keeps the application
 * running, or directly when no Qt application exists, and send_file_by_mail checks the setup and
 * maps the outcome to a MailResult.
 */
#include "dataaccess/routines/mail.h"

#include "dataaccess/routines/app_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QUuid>

#include <curl/curl.h>

#include <mutex>
#include <thread>

namespace {

// Used in milliseconds for the connect time-out and, divided by 1000, as the low-speed window in
// seconds.
constexpr long k_timeout_ms = 10000;

// Line breaks in a header value would start headers of their own.
QString header_safe(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.trimmed();
}

bool is_ascii(const QString &text)
{
    // Control characters, tab included, and anything above "~" need encoding.
    for (const QChar c : text) {
        if (c.unicode() > 126 || c.unicode() < 32)
            return false;
    }
    return true;
}

// RFC 2047 encoded word for texts outside printable ASCII.
QByteArray header_text(const QString &text)
{
    const QString t = header_safe(text);
    if (is_ascii(t))
        return t.toLatin1();
    // The whole text becomes one encoded word; example: "Ü" is UTF-8 C3 9C, giving
    // "=?UTF-8?B?w5w=?=".
    return "=?UTF-8?B?" + t.toUtf8().toBase64() + "?=";
}

QByteArray base64_lines(const QByteArray &data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Lines of 76 characters, each ended by CRLF: 100 bytes give 136 characters, split into 76 and
    // 60.
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

QByteArray mail_address(const QString &address)
{
    return "<" + header_safe(address).toUtf8() + ">";
}

bool build_message(const SmtpSettings &setup, const QString &recipient, const QString &subject,
                   const QString &body, const QStringList &files, QByteArray &message, QString &error)
{
    // Base64 lines never contain "-", so the "--" boundary lines cannot occur inside a part.
    const QByteArray boundary = "=_wolan_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    const QString date =
        QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "));
    // Offset in minutes, written as hours and minutes: 480 gives "+0800", -330 gives "-0530".
    const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    QByteArray m;
    m += "Date: " + date.toLatin1() + zone.toLatin1() + "\r\n";
    QByteArray from = mail_address(setup.email_address);
    if (!header_safe(setup.user_name).isEmpty())
        from = header_text(setup.user_name) + " " + from;
    m += "From: " + from + "\r\n";
    m += "To: " + mail_address(recipient) + "\r\n";
    m += "Subject: " + header_text(subject) + "\r\n";
    m += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@wolan>\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

    QString text = body;
    // CRLF is first reduced to LF so mixed endings all end up as one CRLF: "a\r\nb\nc" becomes
    // "a\r\nb\r\nc".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    m += "--" + boundary + "\r\n";
    m += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    m += base64_lines(text.toUtf8());

    for (const QString &path : files) {
        QFile f(path);
        // One unreadable attachment fails the whole message, with its path in the error; nothing
        // has been sent yet.
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("Cannot read the attachment %1: %2").arg(path, f.errorString());
            return false;
        }
        const QByteArray name = header_text(QFileInfo(path).fileName());
        m += "--" + boundary + "\r\n";
        m += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        m += base64_lines(f.readAll());
    }
    m += "--" + boundary + "--\r\n";
    message = m;
    return true;
}

struct Upload
{
    // Points to the message for the whole transfer; offset counts the bytes already handed to
    // curl.
    const QByteArray *data;
    qsizetype offset = 0;
};

size_t read_upload(char *buffer, size_t size, size_t count, void *user)
{
    auto *u = static_cast<Upload *>(user);
    const qsizetype left = u->data->size() - u->offset;
    // Copies at most the buffer curl offers; once offset reaches the end it returns 0, which curl
    // takes as the end of the upload.
    const qsizetype n = qMin<qsizetype>(left, static_cast<qsizetype>(size * count));
    memcpy(buffer, u->data->constData() + u->offset, static_cast<size_t>(n));
    u->offset += n;
    return static_cast<size_t>(n);
}

// Runs on a worker thread: nothing of Qt's event machinery is touched here.
bool curl_send(const QByteArray &url, const QByteArray &from, const QByteArray &to, const QByteArray &message,
               QString &error)
{
    static std::once_flag init;
    // curl_global_init is not thread-safe, so call_once makes it run once even when two sends
    // start together.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL *curl = curl_easy_init();
    if (!curl) {
        error = QStringLiteral("Mail client could not be created");
        return false;
    }
    char error_buffer[CURL_ERROR_SIZE] = {};
    Upload upload{&message};
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // STARTTLS is used when the server offers it; otherwise the mail goes out unencrypted.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, k_timeout_ms);
    // A server silent for the time-out ends the attempt; a slow but moving upload goes on.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, k_timeout_ms / 1000);
    // Curl must not use signals for its time-outs on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
    const CURLcode rc = curl_easy_perform(curl);
    // The buffer's detailed text is preferred; the generic text for the code is the fallback.
    if (rc != CURLE_OK)
        error = QString::fromLocal8Bit(error_buffer[0] ? error_buffer : curl_easy_strerror(rc));
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return rc == CURLE_OK;
}

} // namespace

bool send_mail(const SmtpSettings &setup, const QString &recipient, const QString &subject,
               const QString &body, const QStringList &attachment_files, QString *error)
{
    QString reason;
    QByteArray message;
    bool sent = build_message(setup, recipient, subject, body, attachment_files, message, reason);
    if (sent) {
        const QByteArray url =
            "smtp://" + header_safe(setup.server).toUtf8() + ":" + QByteArray::number(setup.port);
        const QByteArray from = mail_address(setup.email_address);
        const QByteArray to = mail_address(recipient);
        if (QCoreApplication::instance()) {
            // The transfer runs beside the event loop, so the screen stays alive meanwhile.
            QEventLoop loop;
            // The worker writes sent and reason through references; they are read only after join.
            std::thread worker([&] {
                sent = curl_send(url, from, to, message, reason);
                // Queued so quit runs inside exec; if the worker finishes before exec starts, the
                // event waits and still ends the loop.
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
            // Keys and clicks are held back meanwhile, so the user cannot start another action,
            // while repaints and timers go on.
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            worker.join();
        } else {
            sent = curl_send(url, from, to, message, reason);
        }
    }
    if (error)
        *error = reason;
    return sent;
}

QString mail_result_message(MailResult result)
{
    switch (result) {
    case MailResult::Sent:
        return QStringLiteral("Email is sent with success.");
    case MailResult::Failed:
        return QStringLiteral("Email is sent with failure, pls. check the setup parameters.");
    case MailResult::Cancelled:
        break;
    }
    return QString();
}

MailResult send_file_by_mail(const std::optional<SmtpSettings> &setup, const QString &recipient,
                             const QString &subject, const QString &body, const QString &attachments)
{
    // Checked before the setup, so a cancelled mailing never raises.
    if (recipient.trimmed().isEmpty())
        return MailResult::Cancelled;
    if (!setup)
        raise_error(QStringLiteral("Error: Table setup is no record, consult Administrator"));
    if (setup->server.trimmed().isEmpty() || setup->port == 0 || setup->account.trimmed().isEmpty())
        raise_error(QStringLiteral("Error: SMTP setup is not completed"));
    QStringList files;
    const QStringList lines = attachments.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // A "\r" is stripped so CRLF lists work, and blank lines are skipped: "a.pdf\r\n\r\nb.txt"
        // gives two files.
        const QString file = QString(line).remove(QLatin1Char('\r'));
        if (!file.trimmed().isEmpty())
            files << file;
    }
    QString error;
    if (send_mail(*setup, recipient.trimmed(), subject, body, files, &error))
        return MailResult::Sent;
    // The reason goes only to the log; the screen shows the general failure text.
    qWarning("Mail not sent: %s", qPrintable(error));
    return MailResult::Failed;
}
