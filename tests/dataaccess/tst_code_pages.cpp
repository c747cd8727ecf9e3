#include <QtTest>

#include "dataaccess/routines/code_pages.h"
#include "dataaccess/routines/date_routines.h"

class tst_code_pages : public QObject
{
    Q_OBJECT
private slots:
    void big5DateTextReadsAsTraditionalChinese()
    {
        QCOMPARE(from_code_page(trad_chinese_date_text(QDate(2024, 3, 9)), "BIG5"),
                 QStringLiteral("2024年3月9日"));
    }

    void roundTripAndReplacement_data()
    {
        QTest::addColumn<QByteArray>("codePage");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("big5 letter words")
            << QByteArray("BIG5") << QStringLiteral("破產人") << QByteArray("\xAF\x7D\xB2\xA3\xA4\x48");
        QTest::newRow("gbk") << QByteArray("GBK") << QStringLiteral("仓库A")
                             << QByteArray("\xB2\xD6\xBF\xE2"
                                           "A");
        // A character the code page has no form for becomes one '?', the text around it stays.
        QTest::newRow("big5 unmapped") << QByteArray("BIG5") << QStringLiteral("a😀b") << QByteArray("a?b");
    }
    void roundTripAndReplacement()
    {
        QFETCH(QByteArray, codePage);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(to_code_page(text, codePage.constData()), bytes);
        if (!bytes.contains('?'))
            QCOMPARE(from_code_page(bytes, codePage.constData()), text);
    }

    void invalidBytesBecomeReplacementCharacters()
    {
        // A lone lead byte at the end is cut short; the text before it survives.
        QCOMPARE(from_code_page(QByteArray("ok\xAF"), "BIG5"), QStringLiteral("ok") + QChar(0xFFFD));
    }
};

QTEST_GUILESS_MAIN(tst_code_pages)
#include "tst_code_pages.moc"
