/*
 * Checks the spreadsheet writer by writing a workbook into a temporary folder and reading it back
 * through the support reader. read_workbook returns one string per row, with each cell tagged by
 * its stored type and cells joined by '|', and it fills in the sheet names. read_column_widths
 * returns the stored column widths. The tests cover typed cells, column widths fitted to content,
 * replacing an existing file, and the error on a path that cannot be written.
 */
#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "framework/xlsx_writer.h"
#include "support/workbook_reader.h"

#include <QProcess>
#include <QTemporaryDir>

class tst_xlsx_writer : public QObject
{
    Q_OBJECT
private slots:
    // Cell types must survive the round trip: an int stays an int, a double is stored as a float,
    // and text that looks numeric ("0100") stays text so its leading zero is kept. A null QVariant
    // gives an empty cell, and a QDate comes back as the text 2024/03/09.
    void cellsKeepTheirTypes()
    {
        // The temporary folder, and the workbook inside it, are removed when dir goes out of scope
        // at the end of the test.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("list.xlsx"));
        write_xlsx_sheet(file, QStringLiteral("Sheet1"),
                         {QStringLiteral("Case No."), QStringLiteral("HCB No."), QStringLiteral("Name"),
                          QStringLiteral("Amount")},
                         {{12, QStringLiteral("0012/2020"), QStringLiteral("陳大文"), 1234.5},
                          {7, QStringLiteral("0100"), QVariant(), QDate(2024, 3, 9)}});
        QString sheets;
        const QStringList rows = read_workbook(file, &sheets);
        QCOMPARE(sheets, QStringLiteral("Sheet1"));
        QCOMPARE(rows, QStringList({QStringLiteral("str:Case No.|str:HCB No.|str:Name|str:Amount"),
                                    QStringLiteral("int:12|str:0012/2020|str:陳大文|float:1234.5"),
                                    QStringLiteral("int:7|str:0100||str:2024/03/09")}));
    }

    void columnsAreAsWideAsTheirWidestCell()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("wide.xlsx"));
        write_xlsx_sheet(
            file, QStringLiteral("Sheet1"),
            {QStringLiteral("No."), QStringLiteral("HCB No."), QStringLiteral("English Name"),
             QStringLiteral("Name")},
            {{1, QStringLiteral("HCB0301/2019"), QStringLiteral("CHAN TAI MAN"), QStringLiteral("陳大文")},
             {2, QStringLiteral("HCB12345/2024"), QStringLiteral("A VERY LONG ENGLISH NAME OF A CLIENT"),
              QStringLiteral("司徒大文文")}});
        // Expected minimum widths come from the longest cell in each column: "No." is 3,
        // "HCB12345/2024" is 13, and the long English name is 36. The five-character Chinese name
        // counts double, so it is 10. The +12 upper bound allows for padding.
        const QList<double> widths = read_column_widths(file, 4);
        QCOMPARE(widths.size(), 4);
        // the longest text of each column fits (a Chinese character takes two digits' width)
        const int longest[] = {3, 13, 36, 10};
        for (int c = 0; c < 4; ++c)
            QVERIFY2(widths[c] >= longest[c] && widths[c] <= longest[c] + 12,
                     qPrintable(QStringLiteral("column %1: %2").arg(c + 1).arg(widths[c])));
        // Column 3 must end up wider than column 2, which shows that widths follow the content
        // rather than a fixed default.
        QVERIFY(widths[2] > widths[1]);
    }

    void replacesAnOldFileAndRefusesAnUnwritablePath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.xlsx"));
        // The second write has fewer rows than the first, so reading back only the header and 3
        // proves the old file was replaced rather than appended to.
        write_xlsx_sheet(file, QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{1}, {2}});
        write_xlsx_sheet(file, QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{3}});
        QString sheets;
        QCOMPARE(read_workbook(file, &sheets),
                 QStringList({QStringLiteral("str:A"), QStringLiteral("int:3")}));

        // None of the folders on this path exist. The writer must throw AppError and leave no file
        // behind.
        const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        QVERIFY_THROWS_EXCEPTION(AppError, write_xlsx_sheet(bad, QStringLiteral("Sheet1"), {}, {{1}}));
        QVERIFY(!QFile::exists(bad));
    }
};

QTEST_GUILESS_MAIN(tst_xlsx_writer)
#include "tst_xlsx_writer.moc"
