#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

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
