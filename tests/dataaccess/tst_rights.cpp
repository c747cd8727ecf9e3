/*
 * Checks the rights-string lookup, the Y/N flag text, the packing of dotted version text into one
 * integer and the executable's version texts. Each slot with a _data partner runs once for every
 * row that partner adds, and reads that row's columns with QFETCH in the order they were declared.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/version_info.h"

// Rights positions and version numbers.
class tst_rights : public QObject
{
    Q_OBJECT
private slots:
    // Positions count from 1. Position 0 and any position past the string's end are not granted,
    // and only an upper-case Y grants, so "yY" at 1 is false.
    void rightFlag_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("granted");
        QTest::newRow("YYN 1") << "YYN" << 1 << true;
        QTest::newRow("YYN 2") << "YYN" << 2 << true;
        QTest::newRow("YYN 3") << "YYN" << 3 << false;
        QTest::newRow("YYN 13") << "YYN" << 13 << false;
        QTest::newRow("position 0") << "YYN" << 0 << false;
        QTest::newRow("price right") << "NNNNNNNNNNNY" << 12 << true;
        QTest::newRow("small y") << "yY" << 1 << false;
        QTest::newRow("empty") << "" << 1 << false;
    }
    void rightFlag()
    {
        QFETCH(QString, rights);
        QFETCH(int, position);
        QFETCH(bool, granted);
        QCOMPARE(has_right_flag(rights, position), granted);
    }

    void yesNo()
    {
        QCOMPARE(yes_no_flag(true), QStringLiteral("Y"));
        QCOMPARE(yes_no_flag(false), QStringLiteral("N"));
    }

    void versionNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::newRow("four parts") << "1.2.3.4" << 12304;
        QTest::newRow("two parts") << "1.2" << 10002;
        QTest::newRow("three parts") << "1.2.3" << 12003;
        QTest::newRow("one part") << "7" << 7;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("1.10.0.0") << "1.10.0.0" << 20000;
        QTest::newRow("2.0.0.0") << "2.0.0.0" << 20000;
        QTest::newRow("five parts") << "1.2.3.9.5" << 12305;
        QTest::newRow("1.0.0.5") << "1.0.0.5" << 10005;
        QTest::newRow("1.0.0.6") << "1.0.0.6" << 10006;
    }
    void versionNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(version_number(text), number);
    }

    void versionPartNotANumberRaises_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("letters") << "1.a.3"
                                 << "'a' is not a valid integer value";
        // A trailing dot leaves an empty last part, quoted as '' in the message.
        QTest::newRow("trailing dot") << "1.2."
                                      << "'' is not a valid integer value";
    }
    void versionPartNotANumberRaises()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            version_number(text);
            // Reached only if no AppError was thrown, so a silent return fails the row.
            QFAIL("no error raised");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void exeVersionTexts()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0.5"));
        QString version, text;
        exe_version_info(version, text);
        QCOMPARE(version, QStringLiteral("1.0.0.5"));
        // The text carries a date and time in yyyy/MM/dd hh:mm:ss form, so it is matched by
        // pattern; on failure the actual text is printed.
        QVERIFY2(QRegularExpression(R"(^Version: 1\.0\.0\.5 on \d{4}/\d\d/\d\d \d\d:\d\d:\d\d$)")
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QCOMPARE(exe_version_caption(), QStringLiteral("Ver: 1.0.0.5"));
    }
};

QTEST_GUILESS_MAIN(tst_rights)
#include "tst_rights.moc"
