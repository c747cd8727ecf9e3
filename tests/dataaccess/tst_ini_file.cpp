/*
 * Tests the ini helpers (ini_read, ini_write, ini_write_list, ini_delete_key, ini_erase_section
 * and IniFile::sections) on files in a temporary directory. Each test either writes raw bytes with
 * write_file or starts from a missing path, then calls the helpers. It checks the values read
 * back, or the exact bytes left on disk through read_file. The expectations spell out the rules:
 * names match regardless of case and surrounding blanks, values are trimmed on read, the first
 * duplicate key wins, a write changes only the affected line, and a failed write raises AppError.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/ini_file.h"

class tst_ini_file : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the path even when opening fails, so the failure surfaces in the test's own
    // comparisons.
    QString write_file(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }
    static QByteArray read_file(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // All rows query the one file built in readsWindowsRules; an expected empty value means the
    // lookup finds nothing, as for a missing key or section, a comment line or an empty name.
    void readsWindowsRules_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "SYS"
                               << "SRVPORT"
                               << "6666";
        QTest::newRow("section case") << "sys"
                                      << "SRVPORT"
                                      << "6666";
        QTest::newRow("key case") << "SYS"
                                  << "srvport"
                                  << "6666";
        // The file holds this key with blanks before and after both the name and the value, so
        // both must be trimmed to match.
        QTest::newRow("blanks around") << "SYS"
                                       << "CUSTNAME"
                                       << "沃岚 公司";
        QTest::newRow("spaces in names") << "User Login Default"
                                         << "Last User"
                                         << "ADMIN";
        // The header is written "[ ZPO ]", so blanks inside the brackets must not become part of
        // the section name.
        QTest::newRow("spaced section header") << "ZPO"
                                               << "Packet Size"
                                               << "100";
        // Only the first '=' splits the line: the quotes, the semicolon, the later '=', the
        // backslash-n pair and %1 must come back as written.
        QTest::newRow("value kept verbatim") << "ZPO"
                                             << "Tab String"
                                             << "\"a\";b=c\\n%1";
        // The file has "Table Sort Order=A" followed by "TABLE SORT ORDER=D"; since names ignore
        // case these are one key, and A is expected.
        QTest::newRow("first duplicate wins") << "ZPO"
                                              << "Table Sort Order"
                                              << "A";
        QTest::newRow("missing key") << "SYS"
                                     << "NOKEY"
                                     << "";
        QTest::newRow("missing section") << "NOSECTION"
                                         << "SRVPORT"
                                         << "";
        QTest::newRow("comment not a key") << "SYS"
                                           << ";OLD"
                                           << "";
        QTest::newRow("empty key") << "SYS"
                                   << ""
                                   << "";
        QTest::newRow("empty section") << ""
                                       << "SRVPORT"
                                       << "";
    }
    void readsWindowsRules()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Lines end in CR LF, and the sections follow one another both with and without a blank
        // line in between, so the reader must accept both layouts.
        const QString path = write_file(QStringLiteral("read.ini"),
                                        "[SYS]\r\nSRVPORT=6666\r\n;OLD=1\r\n  CUSTNAME =  沃岚 公司  \r\n\r\n"
                                        "[User Login Default]\r\nLast User=ADMIN\r\n"
                                        "[ ZPO ]\r\nPacket Size=100\r\nTab String=\"a\";b=c\\n%1\r\n"
                                        "Table Sort Order=A\r\nTABLE SORT ORDER=D\r\n");
        QCOMPARE(ini_read(path, section, key), value);
    }

    void missingFileReadsEmptyAndIsCreatedByWrite()
    {
        const QString path = m_dir.filePath(QStringLiteral("sub-less.ini"));
        // Reading a missing file must give an empty value and must not create the file.
        QCOMPARE(ini_read(path, "SYS", "SRVPORT"), QString());
        QVERIFY(!QFile::exists(path));
        // Writing to the same path creates the file, and the value then reads back under
        // lower-case names.
        ini_write(path, QStringLiteral("SYS"), QStringLiteral("SRVPORT"), QStringLiteral("9999"));
        QCOMPARE(ini_read(path, "sys", "srvport"), QStringLiteral("9999"));
        // Deleting a key from a file that does not exist must not create it either.
        ini_delete_key(m_dir.filePath("never.ini"), "SYS", "X");
        QVERIFY(!QFile::exists(m_dir.filePath("never.ini")));
    }

    // Writing changes the one line and keeps comments, other sections, order and line ends.
    void writeKeepsTheRest()
    {
        const QString path = write_file(QStringLiteral("keep.ini"),
                                        "; settings of this workstation\r\n[SYS]\r\nSRVPORT=6666\r\n"
                                        "MENUTAB=2\r\n\r\n[Other]\r\nA=1\r\n");
        // Lower-case names hit the existing SRVPORT line, and the expected bytes show that line
        // rewritten with the caller's spelling "srvport".
        ini_write(path, "sys", "srvport", "9999");
        // A new key in an existing section goes after that section's last key, before the blank
        // line that precedes [Other].
        ini_write(path, "SYS", "Paper Size", "A4");
        // A new section is appended at the end after a blank line, using the file's CR LF ends;
        // the value is stored with its outer spaces, but the read at the end of the test trims
        // them, so they do not survive a round trip.
        ini_write(path, "New Section", "Key With Spaces", " two  words ");
        QCOMPARE(read_file(path),
                 QByteArray("; settings of this workstation\r\n[SYS]\r\nsrvport=9999\r\nMENUTAB=2\r\n"
                            "Paper Size=A4\r\n\r\n[Other]\r\nA=1\r\n\r\n[New Section]\r\n"
                            "Key With Spaces= two  words \r\n"));
        QCOMPARE(ini_read(path, "new section", "key with spaces"), QStringLiteral("two  words"));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("report default") << "RPT_STOCK"
                                        << "edt_fromdate"
                                        << "BEGCURMONDATE";
        QTest::newRow("spaces") << "User Login Default"
                                << "Work Station ID"
                                << "PC 01";
        QTest::newRow("chinese") << "ZPO"
                                 << "Tab String"
                                 << "采购单,明细";
        QTest::newRow("equals and quotes") << "ZPO"
                                           << "Filter"
                                           << "status='O' and a=b";
        // The value looks like a section header but follows "X=", so on read it must not start a
        // new section.
        QTest::newRow("brackets in value") << "ZPO"
                                           << "X"
                                           << "[NOT A SECTION]";
        // An empty value reads back empty, which this comparison cannot tell apart from a missing
        // key.
        QTest::newRow("empty value") << "ZPO"
                                     << "Empty"
                                     << "";
    }
    void roundTrips()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        // Every row writes into the same file, so the file gathers the sections of earlier rows;
        // the Neighbour section, written after each row's own, gets the same key with another
        // value to prove that lookups stay inside their section.
        const QString path = m_dir.filePath(QStringLiteral("round.ini"));
        ini_write(path, section, key, value);
        ini_write(path, QStringLiteral("Neighbour"), key, QStringLiteral("other"));
        QCOMPARE(ini_read(path, section, key), value);
        QCOMPARE(ini_read(path, section.toLower(), key.toUpper()), value);
        QCOMPARE(ini_read(path, QStringLiteral("Neighbour"), key), QStringLiteral("other"));
    }

    void lineBreakCannotAddKeys()
    {
        const QString path = m_dir.filePath(QStringLiteral("breaks.ini"));
        // The newline must not yield a line of its own: the expected read shows it stored as a
        // space, so no SRVPORT key appears.
        ini_write(path, "SYS", "Note", "first\nSRVPORT=1");
        QCOMPARE(ini_read(path, "SYS", "SRVPORT"), QString());
        QCOMPARE(ini_read(path, "SYS", "Note"), QStringLiteral("first SRVPORT=1"));
    }

    void eraseAndDelete()
    {
        // This file uses LF line ends, and the expected bytes at the end show that they are kept.
        const QString path =
            write_file(QStringLiteral("erase.ini"), "[A]\nk1=1\nk2=2\n\n[B]\nk1=3\n[C]\nk1=4\n");
        ini_delete_key(path, "a", "K1");
        QCOMPARE(ini_read(path, "A", "k1"), QString());
        QCOMPARE(ini_read(path, "A", "k2"), QStringLiteral("2"));
        // Erasing B, given in lower case, removes its header and its key line but keeps the blank
        // line that ended section A.
        ini_erase_section(path, "b");
        QCOMPARE(ini_read(path, "B", "k1"), QString());
        QCOMPARE(ini_read(path, "C", "k1"), QStringLiteral("4"));
        QCOMPARE(IniFile(path).sections(), (QStringList{"A", "C"}));
        QCOMPARE(read_file(path), QByteArray("[A]\nk2=2\n\n[C]\nk1=4\n"));
    }

    void writeListLeavesOldValueWhenEmpty()
    {
        const QString path = m_dir.filePath(QStringLiteral("list.ini"));
        ini_write_list(path, "ZPO", "Cols", {"ITEMNO", "ITEMNAME"});
        QCOMPARE(ini_read(path, "ZPO", "Cols"), QStringLiteral("ITEMNO,ITEMNAME"));
        // An empty list leaves the stored value as it was.
        ini_write_list(path, "ZPO", "Cols", {});
        QCOMPARE(ini_read(path, "ZPO", "Cols"), QStringLiteral("ITEMNO,ITEMNAME"));
    }

    void unwritableFileRaises()
    {
        // The folder does not exist, so the write cannot create the file and must raise; QFAIL is
        // reached only if nothing is thrown.
        const QString path = m_dir.filePath(QStringLiteral("no-such-folder/x.ini"));
        try {
            ini_write(path, "A", "B", "C");
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Unable to write to ")));
        }
    }
};

QTEST_GUILESS_MAIN(tst_ini_file)
#include "tst_ini_file.moc"
