/*
 * Tests encode_password and verify_password. Hashes are argon2id strings, and two hashes of one
 * password differ. Checking trims the typed password and ignores letter case. verify_password
 * refuses stored text that is not a well-formed hash, including the password itself in clear. The
 * demo users in the test database must log in with their user name in lower case.
 */
#include <QtTest>

#include "dataaccess/routines/password_encoder.h"
#include "support/testdb.h"

class tst_password_encoder : public QObject
{
    Q_OBJECT
private slots:
    void hashAndVerify_data()
    {
        QTest::addColumn<QString>("stored"); // password the hash was made of
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same") << "Secret9"
                              << "Secret9" << true;
        QTest::newRow("small letters") << "Secret9"
                                       << "secret9" << true;
        QTest::newRow("blanks around") << "Secret9"
                                       << "  SECRET9 " << true;
        QTest::newRow("wrong") << "Secret9"
                               << "Secret8" << false;
        QTest::newRow("digit is not its letter") << "ABC1"
                                                 << "ABCB" << false;
        // Every character counts, not just the last seven.
        QTest::newRow("long, first chars differ") << "abcdefghijkl"
                                                  << "zzzzzfghijkl" << false;
        QTest::newRow("chinese") << "密码ab"
                                 << "密码AB" << true;
        QTest::newRow("empty refused for other") << ""
                                                 << "x" << false;
    }
    void hashAndVerify()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Hashing is slow on purpose: one hash per password serves all its rows.
        static QHash<QString, QString> hashes;
        // The cache is static, so it lasts across all data rows of this test function.
        if (!hashes.contains(stored))
            hashes.insert(stored, encode_password(stored));
        const QString hash = hashes.value(stored);
        // The trimmed, upper-cased password must not appear inside the hash. An empty password is
        // exempt, because an empty string is contained in any text.
        QVERIFY(!hash.contains(stored.trimmed().toUpper()) || stored.isEmpty());
        QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(hash.size() <= 128); // RV_USR.USERPASSWORD
        QCOMPARE(verify_password(typed, hash), accepted);
    }

    void saltedHashesDiffer()
    {
        const QString a = encode_password(QStringLiteral("SAME"));
        const QString b = encode_password(QStringLiteral("SAME"));
        // Two hashes of the same password differ, yet each verifies, even against the lower-case
        // form.
        QVERIFY(a != b);
        QVERIFY(verify_password(QStringLiteral("same"), a));
        QVERIFY(verify_password(QStringLiteral("same"), b));
    }

    void otherStoredTextsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "";
        QTest::newRow("password in clear") << "SECRET";
        QTest::newRow("garbage") << "$argon2id$v=19$broken";
        // 300 characters, longer than any hash that fits the password column.
        QTest::newRow("too long") << QString(300, QLatin1Char('x'));
    }
    void otherStoredTextsRefused()
    {
        QFETCH(QString, stored);
        QVERIFY(!verify_password(QStringLiteral("SECRET"), stored));
    }

    // The users the database is delivered with log in with their demo passwords (their hashes kept where
    // only the owner reads them).
    void demoUsersVerify()
    {
        TestDatabase t;
        QVERIFY(t.isValid());
        QSqlQuery q(t.connection());
        // Joins each user to its password row; both demo users must come back.
        QVERIFY(q.exec("select u.USERID, p.USERPASSWORD from RV_USR u join RV_USRPWD p on p.USERID = "
                       "u.USERID where u.USERID in ('SUPERVISOR','ADMIN')"));
        int users = 0;
        while (q.next()) {
            ++users;
            const QString user = q.value(0).toString().trimmed();
            const QString hash = q.value(1).toString();
            // Each demo user's password is the user name in lower case. The name with an extra X
            // must fail.
            QVERIFY2(verify_password(user.toLower(), hash), qPrintable(user));
            QVERIFY(!verify_password(user + QStringLiteral("X"), hash));
        }
        // Exactly two rows, so neither demo user may be absent from the delivered data.
        QCOMPARE(users, 2);
    }
};

QTEST_GUILESS_MAIN(tst_password_encoder)
#include "tst_password_encoder.moc"
