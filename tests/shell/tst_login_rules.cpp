/*
 * Checks the login's pure rules without a window or a database: turning the port text into a port
 * and a temp folder, choosing the server address, reading and writing the login defaults ini,
 * keeping one workstation id per folder, reading the client settings ini, judging a user row,
 * refusing users on the test server, and quoting the user in SQL. Each data-driven test pairs a
 * _data slot, which declares QTest columns and rows, with a slot of the same stem that fetches
 * them. The rules take callbacks for discovery, id drawing and the password check, so the tests
 * can count how often each one runs. Files are made inside a QTemporaryDir, so every test starts
 * from a missing or hand-written ini.
 */
#include <QtTest>

#include "shell/login_rules.h"
#include "dataaccess/wire/dbo_protocol.h"

// The login's decisions without a window or a database.
class tst_login_rules : public QObject
{
    Q_OBJECT

private slots:
    void port_and_temp_folder_data();
    void port_and_temp_folder();
    void server_address_data();
    void server_address();
    void login_defaults_round_trip();
    void login_defaults_bad_port_index();
    void workstation_id_made_once_per_folder();
    void client_settings();
    void client_settings_standard_paper();
    void judge_user_data();
    void judge_user();
    void test_server_users_data();
    void test_server_users();
    void statements_quote_the_user();
};

// The rows show that the port is the text before " - ", or the whole text when there is no dash.
// Ports 8001 and 5001 map to fixed folder names, and any other port becomes its own folder name.
void tst_login_rules::port_and_temp_folder_data()
{
    QTest::addColumn<QString>("portText");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("folder");
    QTest::newRow("standalone") << "8001 - ZORevirize"
                                << "8001"
                                << "/opt/wolan/VD_TEMP";
    QTest::newRow("network") << "5001 - ZORevirize"
                             << "5001"
                             << "/opt/wolan/VELDRIN";
    QTest::newRow("other port") << "60 - ZORevirize"
                                << "60"
                                << "/opt/wolan/60";
    QTest::newRow("no dash") << "7000"
                             << "7000"
                             << "/opt/wolan/7000";
}

void tst_login_rules::port_and_temp_folder()
{
    QFETCH(QString, portText);
    QFETCH(QString, port);
    QFETCH(QString, folder);
    QCOMPARE(selected_port(portText), port);
    // The temp folder is the given root joined with the folder chosen for the port, e.g.
    // "/opt/wolan/" plus 5001 gives "/opt/wolan/VELDRIN".
    QCOMPARE(temp_folder_for_port(QStringLiteral("/opt/wolan/"), port), folder);
    // The defaults file sits under the current directory, not under the temp root. Taking the 11
    // characters of "/opt/wolan/" off "/opt/wolan/VD_TEMP" leaves "VD_TEMP/default.ini".
    const QString relative =
        folder.mid(QStringLiteral("/opt/wolan/").size()) + QStringLiteral("/default.ini");
    QCOMPARE(login_defaults_file_for_port(port), QDir::current().filePath(relative));
}

// The rows show that "Local PC" gives the local name and that auto-connect runs discovery on
// either port. An explicit address is used only on 5001; on 8001 it falls back to the local name.
void tst_login_rules::server_address_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("expected");
    QTest::newRow("local pc") << "Local PC"
                              << "5001"
                              << "localhost";
    QTest::newRow("auto connect on 8001") << "Auto Connect Server"
                                          << "8001"
                                          << "10.9.9.9";
    QTest::newRow("auto connect on 5001") << "Auto Connect Server"
                                          << "5001"
                                          << "10.9.9.9";
    QTest::newRow("address on 8001 stays local") << "192.168.0.5"
                                                 << "8001"
                                                 << "localhost";
    QTest::newRow("address on 5001 is used") << "192.168.0.5"
                                             << "5001"
                                             << "192.168.0.5";
}

void tst_login_rules::server_address()
{
    QFETCH(QString, choice);
    QFETCH(QString, port);
    QFETCH(QString, expected);
    // Counting the calls shows that discovery runs exactly once for auto-connect and never for the
    // other choices.
    int discoveries = 0;
    const QString address = server_address_for_choice(choice, port, QStringLiteral("localhost"), [&] {
        ++discoveries;
        return QStringLiteral("10.9.9.9");
    });
    QCOMPARE(address, expected);
    // The rows use the literal choice text, so this check relies on kChoiceAutoConnect being "Auto
    // Connect Server".
    QCOMPARE(discoveries, choice == kChoiceAutoConnect ? 1 : 0);
}

void tst_login_rules::login_defaults_round_trip()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("default.ini"));
    // A file that is not there yields no value, not zeroed defaults.
    QVERIFY(!read_login_defaults(file).has_value());

    // Settings of a list screen in the same file survive the login's write.
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Another section is written first, so the login's write has to merge into the file
        // instead of replacing it.
        f.write("[PO]\nPacket Size=50\n");
    }
    write_login_defaults(file, LoginDefaults{QStringLiteral("Local PC"), 0, QStringLiteral("ADMIN")});
    auto d = read_login_defaults(file);
    QVERIFY(d.has_value());
    QCOMPARE(d->server, QStringLiteral("Local PC"));
    QCOMPARE(d->port_index, 0);
    QCOMPARE(d->user_id, QStringLiteral("ADMIN"));

    // The second write must replace the keys in place. The count of "User ID=" further down proves
    // nothing was appended.
    write_login_defaults(file, LoginDefaults{QStringLiteral("192.168.0.5"), 2, QStringLiteral("SUPERVISOR")});
    d = read_login_defaults(file);
    QCOMPARE(d->server, QStringLiteral("192.168.0.5"));
    QCOMPARE(d->port_index, 2);
    QCOMPARE(d->user_id, QStringLiteral("SUPERVISOR"));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    // Section and key names are checked as written, with their exact case.
    QVERIFY2(text.contains(QStringLiteral("[User Login Default]")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("User ID=SUPERVISOR")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Packet Size=50")), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("User ID=")), 1);
}

void tst_login_rules::login_defaults_bad_port_index()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("default.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The section and keys are written in lower case and still read back, so the lookup ignores
    // case. A port that is not a number falls back to index 0.
    f.write("[user login default]\nserver=\nport=abc\nuser id=TEST\n");
    f.close();
    const auto d = read_login_defaults(file);
    QVERIFY(d.has_value());
    QCOMPARE(d->port_index, 0);
    QCOMPARE(d->server, QString());
    QCOMPARE(d->user_id, QStringLiteral("TEST"));
}

// The id is kept in the folder's defaults file. draw is called only when that file has no id yet.
void tst_login_rules::workstation_id_made_once_per_folder()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("VELDRIN/default.ini"));
    const QString other = dir.filePath(QStringLiteral("VD_TEMP/default.ini"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("VELDRIN")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("VD_TEMP")));
    int drawn = 0;
    // Each draw returns K1, K2, …, so a result shows which draw produced it.
    const auto draw = [&] { return QStringLiteral("K%1").arg(++drawn); };

    QCOMPARE(workstation_id(first, draw), QStringLiteral("K1"));
    // The first call stored K1 in the file. Writing the login defaults afterwards keeps it, so the
    // next call reads K1 back without drawing again.
    write_login_defaults(first, LoginDefaults{QStringLiteral("Local PC"), 0, QStringLiteral("ADMIN")});
    QCOMPARE(workstation_id(first, draw), QStringLiteral("K1"));
    QCOMPARE(drawn, 1);
    // Another temp folder (another port) gives the computer a new id.
    QCOMPARE(workstation_id(other, draw), QStringLiteral("K2"));
    // Going back to the first file gives K1 again, so ids are kept per file and not per run.
    QCOMPARE(workstation_id(first, draw), QStringLiteral("K1"));
}

void tst_login_rules::client_settings()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qxclientinfo.ini"));
    // A missing file still gives filled-in defaults, including an upgrade code, with file_exists
    // false.
    QVERIFY(!read_client_settings(file).file_exists);
    QCOMPARE(read_client_settings(file).upgrade_code, QStringLiteral("RW3047"));

    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The customer name checks that the file is read as UTF-8. N comes back upper-cased as the
    // discovery subject. PSU=28 turns on custom paper named CUSTOM; no height is given, so it
    // stays 297. The sizes come back rounded: 215.995 as 216 and 12.344 as 12.34.
    f.write("[SYS]\nCUSTNAME=沃岚示范公司\nN=wolan\nCOMP=HM\nMINDEX=3\nPSU=28\nPWIDTH=215.995\nPTOP=12.344\n"
            "POP3HOST=mail.example.test\nPOP3PORT=1110\nUPGRADECODE=AB1234\n");
    f.close();
    const ClientSettings s = read_client_settings(file);
    QVERIFY(s.file_exists);
    QCOMPARE(s.customer_name, QStringLiteral("沃岚示范公司"));
    QCOMPARE(s.discovery_subject, QStringLiteral("WOLAN"));
    QCOMPARE(s.company_group, QStringLiteral("HM"));
    QCOMPARE(s.menu_tab_index, 3);
    QVERIFY(s.use_custom_paper);
    QCOMPARE(s.paper_name, QStringLiteral("CUSTOM"));
    QCOMPARE(s.paper_width, 216.0);
    QCOMPARE(s.paper_height, 297.0);
    QCOMPARE(s.margin_top, 12.34);
    QCOMPARE(s.pop3_host, QStringLiteral("mail.example.test"));
    QCOMPARE(s.pop3_port, 1110);
    QCOMPARE(s.upgrade_code, QStringLiteral("AB1234"));
}

void tst_login_rules::client_settings_standard_paper()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("qxclientinfo.ini"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // With PSU set to 9, the paper stays standard and PWIDTH is ignored. An empty N gives the
    // default subject, and a missing MINDEX or COMP gives 1 and "QX".
    f.write("[SYS]\nPSU=9\nPWIDTH=100\nN=\n");
    f.close();
    const ClientSettings s = read_client_settings(file);
    QVERIFY(!s.use_custom_paper);
    QCOMPARE(s.paper_width, 210.0); // not read unless PSU is 28
    QCOMPARE(s.discovery_subject, QStringLiteral("QXSOFT"));
    QCOMPARE(s.menu_tab_index, 1);
    QCOMPARE(s.company_group, QStringLiteral("QX"));
}

// passwordTested records whether the check callback ran. Unknown users, cancelled users (status
// "X") and locked users are refused before any password check. A user is locked once fail_count
// reaches maxTry, and a maxTry of 0 switches lock-out off, even at 500 failures.
void tst_login_rules::judge_user_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("failCount");
    QTest::addColumn<int>("maxTry");
    QTest::addColumn<bool>("passwordRight");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<bool>("passwordTested");

    // The verdicts go into the table as ints because the column is declared as int.
    const int ok = int(LoginVerdict::Accepted);
    QTest::newRow("right password") << true << "O" << 0 << 3 << true << ok << true;
    QTest::newRow("unknown user") << false << "O" << 0 << 3 << true << int(LoginVerdict::UnknownUser)
                                  << false;
    QTest::newRow("cancelled user") << true << "X" << 0 << 3 << true << int(LoginVerdict::CancelledUser)
                                    << false;
    QTest::newRow("below the limit") << true << "O" << 2 << 3 << true << ok << true;
    QTest::newRow("locked even with the right password")
        << true << "O" << 3 << 3 << true << int(LoginVerdict::Locked) << false;
    QTest::newRow("limit 0: no lock-out") << true << "O" << 500 << 0 << true << ok << true;
    QTest::newRow("wrong password") << true << "O" << 0 << 3 << false << int(LoginVerdict::WrongPassword)
                                    << true;
}

void tst_login_rules::judge_user()
{
    QFETCH(bool, exists);
    QFETCH(QString, status);
    QFETCH(int, failCount);
    QFETCH(int, maxTry);
    QFETCH(bool, passwordRight);
    QFETCH(int, verdict);
    QFETCH(bool, passwordTested);

    std::optional<LoginUserRow> row;
    if (exists) {
        // Only the password, status and fail_count matter for the verdict. The other fields keep
        // their defaults.
        row = LoginUserRow{};
        row->user_id = QStringLiteral("ADMIN");
        row->password = QStringLiteral("stored-hash");
        row->status = status;
        row->fail_count = failCount;
    }
    bool tested = false;
    // The qualified name reaches the free function; inside the class, the slot of the same name
    // would hide it.
    const LoginVerdict v = ::judge_user(row, maxTry, [&](const QString &stored) {
        tested = true;
        // The callback gets the stored password, so a true result depends on the row's hash being
        // the one that was passed.
        return stored == QLatin1String("stored-hash") && passwordRight;
    });
    QCOMPARE(int(v), verdict);
    QCOMPARE(tested, passwordTested);
}

// A user is refused only when the server address equals the test server's address and the user is
// not TEST or SUPERVISOR.
void tst_login_rules::test_server_users_data()
{
    QTest::addColumn<QString>("serverIp");
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("refused");
    QTest::newRow("test server, ADMIN") << "127.0.0.1"
                                        << "ADMIN" << true;
    QTest::newRow("test server, TEST") << "127.0.0.1"
                                       << "TEST" << false;
    QTest::newRow("test server, SUPERVISOR") << "127.0.0.1"
                                             << "SUPERVISOR" << false;
    QTest::newRow("local pc, ADMIN") << "localhost"
                                     << "ADMIN" << false;
}

void tst_login_rules::test_server_users()
{
    QFETCH(QString, serverIp);
    QFETCH(QString, user);
    QFETCH(bool, refused);
    // The second argument is the test server's address, compared with the selected server address.
    QCOMPARE(refused_on_test_server(serverIp, QStringLiteral("127.0.0.1"), user), refused);
    if (refused)
        QCOMPARE(refusal_message(LoginVerdict::TestServerOnly),
                 QStringLiteral("在测试服务器中，只能用Test/Supervisor 用户,请与管理员联系 ! "));
}

void tst_login_rules::statements_quote_the_user()
{
    // The single quote is doubled, so O'NEIL stays inside one string literal.
    QVERIFY(
        login_status_query_sql(QStringLiteral("O'NEIL")).endsWith(QStringLiteral("where UserID='O''NEIL'")));
}

// No QApplication is created, since nothing here uses widgets.
QTEST_GUILESS_MAIN(tst_login_rules)
#include "tst_login_rules.moc"
