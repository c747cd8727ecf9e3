/*
 * Tests discover_server_address, which logs into a POP3 mailbox and reads the mails whose subject
 * matches. An empty subject behaves like one matching QXSOFT in any case. The bodies are sorted
 * without regard to case, and the function returns the trimmed text after the first hash of the
 * last body, at most 100 characters, or "localhost". Pop3TestServer serves the given mails on a
 * loopback port, takes one user and password and counts deletes. address_from_bodies and
 * parse_mail are also called directly, on bodies and on encoded mail.
 */
#include <QtTest>

#include "shell/pop3_test_server.h"
#include "shell/server_discovery.h"

// Discovery reads a real POP3 conversation from a server on a loopback port.
class tst_server_discovery : public QObject
{
    Q_OBJECT

private slots:
    void discovery_data();
    void discovery();
    void failing_mail_is_skipped();
    void unreachable_mailbox_gives_localhost();
    void address_from_bodies_data();
    void address_from_bodies();
    void encoded_mail_is_decoded();
};

void tst_server_discovery::discovery_data()
{
    QTest::addColumn<QList<QByteArray>>("mails");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QString>("expected");

    // 120 characters follow the hash, but the expected value keeps only the first 100.
    const QByteArray longTail(120, 'x');
    QTest::newRow("newest matching body wins, other subjects ignored")
        << QList<QByteArray>{test_mail("QXSOFT", "2011-02-01#10.0.0.2"),
                             test_mail("OTHER", "2099-12-31#9.9.9.9"),
                             test_mail("qxsoft", "2011-01-01#10.0.0.1")}
        << QString() << QByteArray("secret") << QStringLiteral("10.0.0.2");
    QTest::newRow("subject differs only in case")
        << QList<QByteArray>{test_mail("Wolan", "2011-01-01# 192.168.0.5 ")} << QStringLiteral("wolan")
        << QByteArray("secret") << QStringLiteral("192.168.0.5");
    QTest::newRow("at most 100 characters after the hash")
        << QList<QByteArray>{test_mail("QXSOFT", "A#" + longTail)} << QString() << QByteArray("secret")
        << QString(100, QLatin1Char('x'));
    // The last body in order has no hash. The result is "localhost" even though an earlier body
    // carries an address, so only the last body counts.
    QTest::newRow("last body without hash")
        << QList<QByteArray>{test_mail("QXSOFT", "2011-01-01#10.0.0.1"),
                             test_mail("QXSOFT", "2012-01-01 no address")}
        << QString() << QByteArray("secret") << QStringLiteral("localhost");
    QTest::newRow("no matching mail") << QList<QByteArray>{test_mail("OTHER", "2011-01-01#10.0.0.1")}
                                      << QString() << QByteArray("secret") << QStringLiteral("localhost");
    QTest::newRow("empty mailbox") << QList<QByteArray>{} << QString() << QByteArray("secret")
                                   << QStringLiteral("localhost");
    // The server only accepts "secret", so login is refused and discovery falls back to
    // "localhost".
    QTest::newRow("refused login") << QList<QByteArray>{test_mail("QXSOFT", "2011-01-01#10.0.0.1")}
                                   << QString() << QByteArray("wrong") << QStringLiteral("localhost");
    // In a POP3 multi-line reply, a line starting with a dot is sent with the dot doubled. This
    // row checks that such a line still yields the address.
    QTest::newRow("body line starting with a dot")
        << QList<QByteArray>{test_mail("QXSOFT", ".2011#10.1.1.1")} << QString() << QByteArray("secret")
        << QStringLiteral("10.1.1.1");
}

void tst_server_discovery::discovery()
{
    QFETCH(QList<QByteArray>, mails);
    QFETCH(QString, subject);
    QFETCH(QByteArray, password);
    QFETCH(QString, expected);

    // The server accepts user "reader" with password "secret". startListening gives 0 when it
    // cannot listen, which the QVERIFY below catches.
    Pop3TestServer server(mails, "reader", "secret");
    const quint16 port = server.startListening();
    QVERIFY(port != 0);
    Pop3Mailbox box;
    box.host = QStringLiteral("127.0.0.1");
    box.port = port;
    box.user = QStringLiteral("reader");
    box.password = QString::fromLatin1(password);
    // Bounds every wait on the server, so a broken conversation ends the row instead of hanging
    // it.
    box.timeout_ms = 5000;
    QCOMPARE(discover_server_address(box, subject), expected);
    QCOMPARE(server.deletes(), 0); // mails are only read
}

void tst_server_discovery::failing_mail_is_skipped()
{
    Pop3TestServer server(
        {test_mail("QXSOFT", "2011-01-01#10.0.0.1"), test_mail("QXSOFT", "2011-09-01#10.0.0.9")}, "reader",
        "secret");
    server.setFailingRetrieval(2);
    // Aggregate order: host, port, user, password, timeout in milliseconds.
    Pop3Mailbox box{QStringLiteral("127.0.0.1"), server.startListening(), QStringLiteral("reader"),
                    QStringLiteral("secret"), 5000};
    QCOMPARE(discover_server_address(box, QStringLiteral("qxsoft")), QStringLiteral("10.0.0.1"));
}

void tst_server_discovery::unreachable_mailbox_gives_localhost()
{
    // A port that was free a moment ago: nobody answers there.
    quint16 freePort = 0;
    {
        // Listening on port 0 lets the system pick a free port. Leaving the block destroys the
        // probe and frees the port again.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        freePort = probe.serverPort();
    }
    Pop3Mailbox box{QStringLiteral("127.0.0.1"), freePort, QStringLiteral("reader"), QStringLiteral("secret"),
                    2000};
    // Its time-out ends the wait (how long it takes is bench_waits' discovery lines).
    QCOMPARE(discover_server_address(box, QString()), QStringLiteral("localhost"));

    box.host.clear(); // no mailbox configured
    QCOMPARE(discover_server_address(box, QString()), QStringLiteral("localhost"));

    // A server that accepts but never speaks: the time-out ends the wait.
    QTcpServer silent;
    // This server accepts the connection but never sends the POP3 greeting, so only the 1000 ms
    // timeout ends the wait.
    QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
    box = Pop3Mailbox{QStringLiteral("127.0.0.1"), silent.serverPort(), QStringLiteral("reader"),
                      QStringLiteral("secret"), 1000};
    QCOMPARE(discover_server_address(box, QString()), QStringLiteral("localhost"));
}

void tst_server_discovery::address_from_bodies_data()
{
    QTest::addColumn<QStringList>("bodies");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList{} << QStringLiteral("localhost");
    // Compared without case, "A#1" sorts before "b#2", so the last body gives "2".
    QTest::newRow("sorted without case")
        << QStringList{QStringLiteral("b#2"), QStringLiteral("A#1")} << QStringLiteral("2");
    // A case-sensitive sort would put "B" (66) before "a" (97) and return "lower". Ignoring case
    // puts "a" first, so the result is "upper".
    QTest::newRow("case does not decide order")
        << QStringList{QStringLiteral("B#upper"), QStringLiteral("a#lower")} << QStringLiteral("upper");
    // Only the first hash splits, and the rest, hashes included, is the address.
    QTest::newRow("first hash splits") << QStringList{QStringLiteral("x#host#9")} << QStringLiteral("host#9");
    // Spaces sort before letters, so "a#1" is still the last body and gives "1".
    QTest::newRow("last body blank") << QStringList{QStringLiteral("a#1"), QStringLiteral("   ")}
                                     << QStringLiteral("1");
    // After the hash only a space remains, which trims to nothing and gives "localhost".
    QTest::newRow("nothing after hash") << QStringList{QStringLiteral("z# ")} << QStringLiteral("localhost");
}

void tst_server_discovery::address_from_bodies()
{
    QFETCH(QStringList, bodies);
    QFETCH(QString, expected);
    QCOMPARE(::address_from_bodies(bodies), expected);
}

void tst_server_discovery::encoded_mail_is_decoded()
{
    // An RFC 2047 "B" encoded-word subject and a base64 body, announced by the extra
    // Content-Transfer-Encoding header, must decode to the plain values below.
    const MailText mail = parse_mail(test_mail("=?UTF-8?B?UVhTT0ZU?=", QByteArray("MjAxMSMxMC4yLjIuMg=="),
                                               "Content-Transfer-Encoding: base64\r\n"));
    QCOMPARE(mail.subject, QStringLiteral("QXSOFT"));
    QCOMPARE(mail.body, QStringLiteral("2011#10.2.2.2"));

    const MailText qp = parse_mail(test_mail(
        "=?utf-8?Q?=E6=B2=83_x?=", "2011#=31=30.0.0.7=\r\n8",
        "Content-Type: text/plain; charset=\"utf-8\"\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    QCOMPARE(qp.subject, QStringLiteral("沃 x"));
    // Trimmed, because the decoded body may keep a trailing line break.
    QCOMPARE(qp.body.trimmed(), QStringLiteral("2011#10.0.0.78"));
}

QTEST_GUILESS_MAIN(tst_server_discovery)
#include "tst_server_discovery.moc"
