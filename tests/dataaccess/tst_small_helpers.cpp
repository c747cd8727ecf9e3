/*
 * Data-driven Qt tests pin down how the small numeric, text and file helpers behave: rounding,
 * amount tolerances, a pause that keeps events running, random code pieces, detection of files in
 * use, code validation, pixel conversion, picture paths and file copying. Each *_data slot fills a
 * table, and its twin slot fetches the rows by column name and checks them one by one. The
 * QTemporaryDir member lives for the whole run, so the file tests share one scratch directory,
 * which is removed when the test object is destroyed.
 */
#include <QtTest>

#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"

#include <sys/file.h>

class tst_small_helpers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Halves round away from zero for both signs. A value of -1 for digits turns 7.6 into 8.0, the
    // same as rounding to a whole number.
    void roundTo_data()
    {
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("result");
        QTest::newRow("2.345") << 2 << 2.345 << 2.35;
        QTest::newRow("-2.345") << 2 << -2.345 << -2.35;
        QTest::newRow("0.5 to 0") << 0 << 0.5 << 1.0;
        QTest::newRow("-0.5 to 0") << 0 << -0.5 << -1.0;
        QTest::newRow("tiny") << 4 << 0.000000004 << 0.0;
        // The two bias rows bracket the cut-off: 1.994999995 already rounds up to 2.0 while
        // 1.9949985 still rounds down to 1.99. 1.005 is not exact in binary, yet it still has to
        // give 1.01.
        QTest::newRow("bias rounds up") << 2 << 1.994999995 << 2.0;
        QTest::newRow("below bias") << 2 << 1.9949985 << 1.99;
        QTest::newRow("quantity") << 4 << 12.34565 << 12.3457;
        QTest::newRow("1.005") << 2 << 1.005 << 1.01;
        QTest::newRow("already round") << 2 << 100.1 << 100.1;
        QTest::newRow("negative digits") << -1 << 7.6 << 8.0;
        QTest::newRow("big amount") << 2 << 1234567.125 << 1234567.13;
        QTest::newRow("negative down") << 2 << -0.014 << -0.01;
    }
    void roundTo()
    {
        QFETCH(int, digits);
        QFETCH(double, value);
        QFETCH(double, result);
        QCOMPARE(round_to(digits, value), result);
    }

    void tolerances_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("zero");
        QTest::addColumn<bool>("notNegative");
        QTest::addColumn<bool>("positive");
        // The rows show two tolerances. is_zero_amount treats anything within 0.008 of zero as
        // zero, but not 0.009. The sign checks use a much finer tolerance, so -0.008 is negative,
        // -0.00005 is not negative, 0.00005 is not positive and 0.0002 is positive.
        QTest::newRow("0.008") << 0.008 << true << true << true;
        QTest::newRow("0.009") << 0.009 << false << true << true;
        QTest::newRow("-0.008") << -0.008 << true << false << false;
        QTest::newRow("0") << 0.0 << true << true << false;
        QTest::newRow("-0.00005") << -0.00005 << true << true << false;
        QTest::newRow("0.00005") << 0.00005 << true << true << false;
        QTest::newRow("0.0002") << 0.0002 << true << true << true;
    }
    void tolerances()
    {
        QFETCH(double, value);
        QFETCH(bool, zero);
        QFETCH(bool, notNegative);
        QFETCH(bool, positive);
        QCOMPARE(is_zero_amount(value), zero);
        QCOMPARE(is_not_negative(value), notNegative);
        QCOMPARE(is_positive_amount(value), positive);
    }

    void pauseKeepsEventsRunning()
    {
        // The 20 ms timer can only fire if pause_with_messages runs the event loop while it waits;
        // a plain sleep would leave fired false.
        bool fired = false;
        QTimer::singleShot(20, this, [&] { fired = true; });
        QElapsedTimer t;
        t.start();
        pause_with_messages(0.15);
        QVERIFY(t.elapsed() >= 140); // how much longer it takes is bench_waits' pause line
        QVERIFY(fired);
    }

    void randomTexts()
    {
        // Two hundred draws give each check many chances to catch a letter outside A to Z or a
        // zero digit, which the pattern rejects.
        for (int i = 0; i < 200; ++i) {
            const QString letter = random_letter();
            QCOMPARE(letter.size(), 1);
            QVERIFY(letter.at(0) >= u'A' && letter.at(0) <= u'Z');
            const QString digits = random_three_digits();
            QVERIFY2(QRegularExpression("^[1-9]{3}$").match(digits).hasMatch(), qPrintable(digits));
        }
    }

    void fileInUse()
    {
        const QString path = m_dir.filePath(QStringLiteral("report.xls"));
        // A file that does not exist yet counts as not in use.
        QVERIFY(!file_in_use(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        QVERIFY(!file_in_use(path)); // merely open in this program, not locked
        // An exclusive flock taken through this program's own handle is reported. Releasing it
        // clears the report while the file stays open.
        QVERIFY(::flock(f.handle(), LOCK_EX) == 0);
        QVERIFY(file_in_use(path));
        ::flock(f.handle(), LOCK_UN);
        QVERIFY(!file_in_use(path));
        f.close();
        // A separate file named .~lock.<name># next to the file also marks it as in use, even when
        // it is empty and nothing has it open; removing that file clears the mark.
        QFile lock(m_dir.filePath(QStringLiteral(".~lock.report.xls#")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.close();
        QVERIFY(file_in_use(path));
        lock.remove();
        QVERIFY(!file_in_use(path));
    }

    void badCodeChars_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("bad");
        QTest::newRow("plain") << "A001" << false;
        // Surrounding blanks are trimmed before the check, yet a code that is empty after trimming
        // is bad. Characters outside ASCII pass.
        QTest::newRow("blanks around") << "  A001  " << false;
        QTest::newRow("blank inside") << "A 001" << true;
        QTest::newRow("comma") << "A,1" << true;
        QTest::newRow("underscore") << "A_1" << true;
        QTest::newRow("percent") << "A%" << true;
        QTest::newRow("question") << "A?" << true;
        QTest::newRow("empty") << "" << true;
        QTest::newRow("blanks only") << "   " << true;
        QTest::newRow("chinese") << "沃岚01" << false;
    }
    void badCodeChars()
    {
        QFETCH(QString, code);
        QFETCH(bool, bad);
        QCOMPARE(code_has_bad_chars(code), bad);
    }

    void pixelsToMm()
    {
        // 96 pixels map to exactly 25.4 mm, one inch, and 100 pixels map to 26.46, so results come
        // back rounded to two digits.
        QCOMPARE(pixels_to_mm(96), 25.4);
        QCOMPARE(pixels_to_mm(100), 26.46);
        QCOMPARE(pixels_to_mm(0), 0.0);
    }

    void itemPicturePath()
    {
        TRVglobal g;
        // item_picture_path reads the report temp path from the installed global. So g must be
        // installed first, and uninstalled before it goes out of scope.
        install_rvglobal1(&g);
        g.setRptTempPath(m_dir.path());
        // The code is trimmed and given a .jpg suffix inside that folder; a blank code yields an
        // empty path.
        QCOMPARE(item_picture_path(QStringLiteral(" A001 ")), m_dir.path() + QStringLiteral("/A001.jpg"));
        QCOMPARE(item_picture_path(QStringLiteral("  ")), QString());
        install_rvglobal1(nullptr);
    }

    void copyFileReplaces()
    {
        const QString src = m_dir.filePath(QStringLiteral("src.bin"));
        const QString dst = m_dir.filePath(QStringLiteral("dst.bin"));
        QFile s(src);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("new content");
        s.close();
        QFile d(dst);
        QVERIFY(d.open(QIODevice::WriteOnly));
        d.write("old");
        d.close();
        // copy_file overwrites an existing destination instead of failing on it.
        QVERIFY(copy_file(src, dst));
        QVERIFY(d.open(QIODevice::ReadOnly));
        QCOMPARE(d.readAll(), QByteArray("new content"));
        d.close();
        // A missing source fails and leaves the destination alone.
        QVERIFY(!copy_file(m_dir.filePath(QStringLiteral("missing")), dst));
        QVERIFY(d.open(QIODevice::ReadOnly));
        QCOMPARE(d.readAll(), QByteArray("new content"));
    }
};

QTEST_GUILESS_MAIN(tst_small_helpers)
#include "tst_small_helpers.moc"
