#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The goods-receipt report's filters as the clerk fills them in.
struct Stockin1Filter
{
    QDate FromDate, ToDate;
    QString VtxNo, ItemNo, ItemName, VendorID, VendorName, WhVNo, Pici, BuyUser;
    bool OnlyExpiring = false; // lines expiring within ExpiryDays that still have stock
    int ExpiryDays = 0;
    QString ReceiptKey; // one receipt only (the list screen's print), empty for all
};

// False when a date is earlier than today - 8000 days or the range is inverted ("进货日期设置不对!").
bool stockin1_dates_ok(const QDate &from, const QDate &to, const QDate &today);
// The one statement of the report's query.
QString stockin1_query_sql(const Stockin1Filter &filter, const QDate &today);
// Grid columns: with the amount right the price and amount columns too.
QString stockin1_grid_titles(bool amountRight);
QString stockin1_grid_fields(bool amountRight);
// The file name the Excel export proposes: report name + "yyMMddHHmmss" + one capital letter + ".xls".
QString stockin1_export_file_name(const QString &reportName, const QDateTime &now, const QString &letter);
// The list report's title: " 从yyyy/mm/dd 到 yyyy/mm/dd <report name> ".
QString stockin1_list_title(const QDate &from, const QDate &to, const QString &reportName);
