#include <QtTest>

#include "dataaccess/routines/app_error.h"
#include "framework/xlsx_writer.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {

// The workbook read back by an independent reader: one line per row, cells as "type:value" joined by "|".
QStringList read_back(const QString &fileName, QString *sheetNames)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "print(','.join(wb.sheetnames))\n"
        "for row in wb.active.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else type(v).__name__ + ':' + str(v) for v in row))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, fileName});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qFatal("reading the workbook failed: %s", p.readAllStandardError().constData());
    QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    *sheetNames = lines.takeFirst();
    return lines;
}

} // namespace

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
        const QStringList rows = read_back(file, &sheets);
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
        QCOMPARE(read_back(file, &sheets), QStringList({QStringLiteral("str:A"), QStringLiteral("int:3")}));

        const QString bad = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        QVERIFY_THROWS_EXCEPTION(AppError, write_xlsx_sheet(bad, QStringLiteral("Sheet1"), {}, {{1}}));
        QVERIFY(!QFile::exists(bad));
    }
};

QTEST_GUILESS_MAIN(tst_xlsx_writer)
#include "tst_xlsx_writer.moc"
