// The name an export proposes for its file: the report's title, the time and a letter, with nothing in it
// that a file name cannot carry or a reader does not want there.

#include "framework/report_query_rules.h"

#include <QDateTime>
#include <QtTest>

// Checks report_export_file_name by table: each row gives a title and a suffix, and the name
// proposed for one fixed moment.
class tst_report_query_rules : public QObject
{
    Q_OBJECT
private slots:
    void exportFileName_data();
    void exportFileName();
};

// Every expected name follows the same pattern: the cleaned title, then twelve digits (two each
// for year, month, day, hour, minute and second), then the letter, then the suffix as given.
void tst_report_query_rules::exportFileName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("a report's name") << "采购进货报表"
                                     << ".xls"
                                     << "采购进货报表260102030405K.xls";
    QTest::newRow("a folder separator") << "进/出仓"
                                        << ".xls"
                                        << "进_出仓260102030405K.xls";
    QTest::newRow("the other separator") << "进\\出仓"
                                         << ".pdf"
                                         << "进_出仓260102030405K.pdf";
    // The colon becomes an underscore and the space after it is kept, so only the forbidden
    // character itself is replaced.
    QTest::newRow("a colon") << "沃岚演示: 查询仓库数据"
                             << ".pdf"
                             << "沃岚演示_ 查询仓库数据260102030405K.pdf";
    // The seven characters * ? " < > | each become one underscore of their own, with nothing
    // merged.
    QTest::newRow("what no file name takes") << "A*B?C\"D<E>F|G"
                                             << ".html"
                                             << "A_B_C_D_E_F_G260102030405K.html";
    // Blanks at either end are dropped and the tab inside becomes a single space.
    QTest::newRow("blanks around and between") << "  库存\t报表  "
                                               << ".odt"
                                               << "库存 报表260102030405K.odt";
}

void tst_report_query_rules::exportFileName()
{
    QFETCH(QString, title);
    QFETCH(QString, suffix);
    QFETCH(QString, proposed);
    // A fixed moment keeps the expected names independent of the clock.
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    QCOMPARE(report_export_file_name(title, now, QStringLiteral("K"), suffix), proposed);
}

QTEST_GUILESS_MAIN(tst_report_query_rules)
#include "tst_report_query_rules.moc"
