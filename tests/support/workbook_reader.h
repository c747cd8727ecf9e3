#pragma once

#include <QProcess>
#include <QString>
#include <QList>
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

// The widths of the first sheet's first count columns as the reader sees them (0 for a column without one).
inline QList<double> read_column_widths(const QString &file, int count)
{
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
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
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        widths << line.toDouble();
    return widths;
}
