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
    void cellsKeepTheirTypes()
    {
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

    void replacesAnOldFileAndRefusesAnUnwritablePath()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("old.xlsx"));
        write_xlsx_sheet(file, QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{1}, {2}});
        write_xlsx_sheet(file, QStringLiteral("Sheet1"), {QStringLiteral("A")}, {{3}});
        QString sheets;
        QCOMPARE(read_workbook(file, &sheets),
                 QStringList({QStringLiteral("str:A"), QStringLiteral("int:3")}));

        const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        QVERIFY_THROWS_EXCEPTION(AppError, write_xlsx_sheet(bad, QStringLiteral("Sheet1"), {}, {{1}}));
        QVERIFY(!QFile::exists(bad));
    }
};

QTEST_GUILESS_MAIN(tst_xlsx_writer)
#include "tst_xlsx_writer.moc"
