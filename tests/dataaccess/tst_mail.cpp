/*
 * Exercises send_file_by_mail against a local SMTP test server. Each sending test builds
 * SmtpSettings, sends, and then checks the MailResult, the envelope and the DATA the server
 * captured, and that no message box was recorded. Problems in the setup itself are raised as
 * AppError rather than returned. Transport and attachment failures come back as MailResult::Failed
 * with no message text delivered. mail_result_message turns a result into the sentence the screen
 * shows, which is empty for Cancelled.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/mail.h"
#include "dataaccess/routines/message_box.h"
#include "support/smtp_test_server.h"

namespace {

// Finds the first occurrence of marker, skips to the blank line that ends that part's headers,
// takes everything up to the next boundary line, strips the line breaks and base64-decodes what is
// left. An absent marker gives an empty array.
QByteArray decoded_part(const QByteArray &data, const QByteArray &marker)
{
    // The base64 lines after the headers of the part that carries marker.
    const qsizetype at = data.indexOf(marker);
    if (at < 0)
        return {};
    // The body starts right after the CRLF CRLF that closes the part's headers; the 4 skips those
    // four bytes.
    const qsizetype start = data.indexOf("\r\n\r\n", at) + 4;
    // A line beginning with "--" is the MIME boundary that ends the part.
    const qsizetype end = data.indexOf("\r\n--", start);
    QByteArray b64 = data.mid(start, end - start);
    // Base64 bodies are wrapped into short lines, so the breaks must go before decoding.
    b64.replace("\r\n", "");
    return QByteArray::fromBase64(b64);
}

} // namespace

class tst_mail : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Settings aim at the loopback server on the given port. The user name outside ASCII makes
    // sending cope with a non-ASCII sender name.
    SmtpSettings settings(quint16 port) const
    {
        SmtpSettings s;
        s.server = QStringLiteral("127.0.0.1");
        s.port = port;
        s.account = QStringLiteral("wolan");
        s.user_name = QStringLiteral("沃岚 报表");
        s.email_address = QStringLiteral("reports@wolan.example");
        return s;
    }

private slots:
    void sendsMessageWithAttachments()
    {
        SmtpTestServer server;
        // A listening test server reports a non-zero port.
        QVERIFY(server.port() != 0);
        const QString report = m_dir.filePath(QStringLiteral("stock 2004.raf"));
        QFile f(report);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The explicit length keeps the bytes after the embedded NUL. A line made of a single dot
        // checks that such a line in the data survives the SMTP transfer, and the control bytes
        // check that binary content comes back unchanged from the base64 attachment.
        const QByteArray content("RAF\x00\x01 binary\r\n.\r\nafter a lone dot", 34);
        f.write(content);
        f.close();
        // A non-ASCII file name; its part is found later by the base64 of its UTF-8 name.
        const QString second = m_dir.filePath(QStringLiteral("库存.txt"));
        QFile g(second);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write("second");
        g.close();

        MessageBoxAnswerer boxes;
        // The recipient has blanks around it. The file list mixes CRLF and LF separators and ends
        // with a break. The checks below show the address trimmed and both files attached.
        const MailResult sent =
            send_file_by_mail(settings(server.port()), QStringLiteral(" boss@wolan.example "),
                              QStringLiteral("月报 March"), QStringLiteral("Line 1\nLine 2"),
                              report + QStringLiteral("\r\n") + second + QStringLiteral("\n"));
        QCOMPARE(sent, MailResult::Sent);
        // the screen tells the user; the routine shows nothing
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(mail_result_message(sent), QStringLiteral("Email is sent with success."));
        QCOMPARE(server.mail_from, QByteArray("<reports@wolan.example>"));
        QCOMPARE(server.rcpt_to, QByteArray("<boss@wolan.example>"));
        QVERIFY(server.data.contains("To: <boss@wolan.example>\r\n"));
        // The non-ASCII subject goes out as an RFC 2047 encoded word: UTF-8 bytes in base64.
        QVERIFY(
            server.data.contains("Subject: =?UTF-8?B?" + QStringLiteral("月报 March").toUtf8().toBase64()));
        QVERIFY(server.data.contains("<reports@wolan.example>"));
        // The LF line breaks of the body arrive as CRLF.
        QCOMPARE(decoded_part(server.data, "text/plain"), QByteArray("Line 1\r\nLine 2"));
        QCOMPARE(decoded_part(server.data, "stock 2004.raf"), content);
        // The name is searched in its base64 UTF-8 form, the way it appears in the part headers.
        QCOMPARE(decoded_part(server.data, QStringLiteral("库存.txt").toUtf8().toBase64()),
                 QByteArray("second"));
    }

    // A subject that carries CR LF must not start a new header line. Each of the two break
    // characters becomes a space, so "Report\r\nBcc: ..." arrives on the Subject line as "Report
    // Bcc: ...".
    void headerLinesCannotBeInjected()
    {
        SmtpTestServer server;
        MessageBoxAnswerer boxes;
        // An empty body and an empty file list still send.
        QCOMPARE(send_file_by_mail(settings(server.port()), QStringLiteral("boss@wolan.example"),
                                   QStringLiteral("Report\r\nBcc: spy@evil.example"), QString(), QString()),
                 MailResult::Sent);
        QVERIFY(!server.data.contains("\r\nBcc:"));
        QVERIFY(server.data.contains("Subject: Report  Bcc: spy@evil.example\r\n"));
    }

    // Three ways sending fails after the setup checks pass: nothing listening at the port, the
    // server refusing the recipient, and an attachment path that does not exist.
    void failuresAreReportedAsFailed_data()
    {
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("missingFile");
        QTest::newRow("nobody listening") << false << false << false;
        QTest::newRow("recipient refused") << true << true << false;
        QTest::newRow("attachment missing") << true << false << true;
    }
    void failuresAreReportedAsFailed()
    {
        QFETCH(bool, serverUp);
        QFETCH(bool, refuse);
        QFETCH(bool, missingFile);
        SmtpTestServer server;
        server.refuse_recipient = refuse;
        quint16 port = server.port();
        if (!serverUp) {
            // For the unreachable case, the port comes from a listener that is destroyed when this
            // block ends. Nothing listens there when sending starts.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            port = closed.serverPort();
        }
        MessageBoxAnswerer boxes;
        // The missing file's path is in the temporary dir but the file is never created. The other
        // rows attach nothing.
        const QString files = missingFile ? m_dir.filePath(QStringLiteral("gone.raf")) : QString();
        const MailResult result = send_file_by_mail(settings(port), QStringLiteral("boss@wolan.example"),
                                                    QStringLiteral("s"), QStringLiteral("b"), files);
        QCOMPARE(result, MailResult::Failed);
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(mail_result_message(result),
                 QStringLiteral("Email is sent with failure, pls. check the setup parameters."));
        // In every row the server received no message text, so none of the failures gets a message
        // through.
        QVERIFY(server.data.isEmpty());
    }

    // Rows for setup problems: no setup record at all, or a record lacking server, port or
    // account. Each must raise AppError with its message.
    void setupChecks_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("message");
        QTest::newRow("no row") << false << "" << 0 << ""
                                << "Error: Table setup is no record, consult Administrator";
        QTest::newRow("no server") << true << "" << 25 << "a"
                                   << "Error: SMTP setup is not completed";
        QTest::newRow("port 0") << true << "127.0.0.1" << 0 << "a"
                                << "Error: SMTP setup is not completed";
        QTest::newRow("no account") << true << "127.0.0.1" << 25 << ""
                                    << "Error: SMTP setup is not completed";
    }
    void setupChecks()
    {
        QFETCH(bool, hasRow);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, account);
        QFETCH(QString, message);
        // An empty optional stands for a missing setup row.
        std::optional<SmtpSettings> setup;
        if (hasRow) {
            setup = SmtpSettings{};
            setup->server = server;
            setup->port = port;
            setup->account = account;
        }
        MessageBoxAnswerer boxes;
        try {
            // Setup problems are raised, not returned, and no box is shown for them.
            send_file_by_mail(setup, QStringLiteral("boss@wolan.example"), "s", "b", QString());
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), message);
        }
        QVERIFY(boxes.shown().isEmpty());
    }

    // A recipient made only of blanks ends as Cancelled before the setup is looked at. Even an
    // absent setup, which setupChecks shows raising, raises nothing here.
    void emptyRecipientEndsSilently()
    {
        MessageBoxAnswerer boxes;
        const MailResult result = send_file_by_mail(std::nullopt, QStringLiteral("  "), "s", "b", QString());
        QCOMPARE(result, MailResult::Cancelled);
        QVERIFY(boxes.shown().isEmpty());
        QCOMPARE(mail_result_message(result), QString());
    }
};

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(tst_mail)
#include "tst_mail.moc"
