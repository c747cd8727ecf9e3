#pragma once

#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// An .xlsx workbook read back by an independent reader (python3-openpyxl): one line per row of the first
// sheet, cells joined by "|", an empty cell as nothing. With typed, each cell is "type:value" (int, float,
// str...), so a number kept as text shows as one. The sheet names, joined by ",", go into sheets when
// given. Nothing when the file cannot be read (the reader's complaint is printed).
inline QStringList read_workbook(const QString &file, QString *sheets = nullptr, bool typed = true)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "typed = sys.argv[2] == '1'\n"
        "print(','.join(wb.sheetnames))\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else (type(v).__name__ + ':' if typed else '') + str(v)\n"
        "                   for v in row))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), script, file, typed ? QStringLiteral("1") : QStringLiteral("0")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("reading the workbook failed: %s", p.readAllStandardError().constData());
        return {};
    }
    QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString names = lines.isEmpty() ? QString() : lines.takeFirst();
    if (sheets)
        *sheets = names;
    return lines;
}

// The widths of the first sheet's first count columns as the reader sees them (0 for a column without one).
inline QList<double> read_column_widths(const QString &file, int count)
{
    const QString script = QStringLiteral("import sys, openpyxl\n"
                                          "from openpyxl.utils import get_column_letter\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                          "for c in range(1, int(sys.argv[2]) + 1):\n"
                                          "    d = ws.column_dimensions.get(get_column_letter(c))\n"
                                          "    print(d.width if d is not None and d.customWidth else 0)\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file, QString::number(count)});
    QList<double> widths;
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("reading the workbook failed: %s", p.readAllStandardError().constData());
        return widths;
    }
    for (const QString &line :
         QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        widths << line.toDouble();
    return widths;
}

// An .xls file read back as a clerk's spreadsheet reads it: by LibreOffice (headless) when it is installed,
// converted to .xlsx and read as above, otherwise by python3-xlrd. Neither is told an encoding: the file
// itself must say how its texts are coded. rows: one line per row, cells joined by "|" (text as written);
// widths: the first count columns in characters, 0 for one left at the spreadsheet's default. reader names
// the one that read it; rows stay empty when none could.
struct XlsReadBack
{
    QStringList rows;
    QList<double> widths;
    QString reader;
};

inline XlsReadBack read_xls(const QString &file, int count)
{
    XlsReadBack back;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        QTemporaryDir dir;
        QProcess p;
        p.start(soffice,
                {QStringLiteral("-env:UserInstallation=")
                     + QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                 QStringLiteral("xlsx"), QStringLiteral("--outdir"), dir.path(), file});
        const QString xlsx = dir.filePath(QFileInfo(file).completeBaseName() + QStringLiteral(".xlsx"));
        if (p.waitForFinished(120000) && QFileInfo::exists(xlsx)) {
            back.rows = read_workbook(xlsx, nullptr, false);
            back.widths = read_column_widths(xlsx, count);
            back.reader = QStringLiteral("LibreOffice");
            return back;
        }
        qWarning("LibreOffice did not convert %s: %s", qPrintable(file),
                 p.readAllStandardError().constData());
    }
    const QString script = QStringLiteral(
        "import os, sys, xlrd\n"
        "b = xlrd.open_workbook(sys.argv[1], formatting_info=True, logfile=open(os.devnull, 'w'))\n"
        "s = b.sheet_by_index(0)\n"
        "for c in range(int(sys.argv[2])):\n"
        "    i = s.colinfo_map.get(c)\n"
        "    print(i.width / 256 if i is not None else 0)\n"
        "for r in range(s.nrows):\n"
        "    print('|'.join(str(s.cell_value(r, c)) for c in range(s.ncols)))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file, QString::number(count)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning("reading the .xls file failed: %s", p.readAllStandardError().constData());
        return back;
    }
    QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (int c = 0; c < count && !lines.isEmpty(); ++c)
        back.widths << lines.takeFirst().toDouble();
    back.rows = lines;
    back.reader = QStringLiteral("xlrd");
    return back;
}
