#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TdbOClientDataset;

// The pieces every query-and-print report screen builds its statement and texts from, free of windows.

// What a query-and-print report screen is, apart from its controls, statement and printed forms.
struct TReportScreenDef
{
    QString ReportName;    // window caption, report-name panel, list title, export file name
    QString DateRefused;   // the message of a bad date range
    QStringList QuerySort; // the table's order after a query
    QStringList ListSort;  // the order the list prints in; empty: QuerySort
    // Grid columns (setup_grid_columns) with the amount right, and without it (empty: the same).
    QString GridTitles, GridFields, GridTitlesNoAmount, GridFieldsNoAmount;
    int EarliestDays = 8000;                          // dates further back are refused
    QString CountCaption = QStringLiteral("记录数="); // before the row count in the status bar
    // The export's refusal of a file in use, %1 the file name.
    QString FileInUse = QStringLiteral("错误:文件(%1) 正在使用中,请输入其他的文件名!");
};

// False when a date is earlier than today - earliestDays or the range is inverted.
bool report_dates_ok(const QDate &from, const QDate &to, const QDate &today, int earliestDays = 8000);

// Where the range of a report's date column ends.
enum class TReportRangeEnd {
    ToDateMidnight, // "<=" the to date at 00:00:00
    WholeToDate,    // "<" the day after: documents of the last day count whatever their time
};
// " <column>>=" the from date and " and <column><=" or "<" the end, as quoted date-time literals.
QString report_date_range_sql(const QString &column, const QDate &from, const QDate &to, TReportRangeEnd end);

// For each pair whose trimmed text is not empty, in order: the condition (" and l.itemno like ") and the
// text wrapped in "%" and quoted.
QString report_like_conditions(const QList<QPair<QString, QString>> &conditionAndText);

// The printed list's title: " 从yyyy/mm/dd 到 yyyy/mm/dd <report name> ".
QString report_range_title(const QDate &from, const QDate &to, const QString &reportName);

// The file name an export proposes: report name + "yyMMddHHmmss" + one capital letter + suffix (".xls"
// for the report screens' Excel export). A character a file name should not carry (a separator of
// folders, a colon, * ? " < > |) becomes "_"; runs of white space become one blank. The name is the
// report's or the screen's designed title, never its caption with the company and the server.
QString report_export_file_name(const QString &reportName, const QDateTime &now, const QString &letter,
                                const QString &suffix = QStringLiteral(".xls"));

// The rows of sql (a report screen's statement) copied into table, read through the business data
// module's work query.
void fill_report_table(TdbOClientDataset *table, const QString &sql);
