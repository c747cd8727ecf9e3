#pragma once

#include "framework/report_query_rules.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The goods-receipt report: its definition, statement and columns, free of windows.

// The goods-receipt report's filters as the clerk fills them in.
struct Stockin1Filter
{
    QDate FromDate, ToDate;
    QString VtxNo, ItemNo, ItemName, VendorID, VendorName, WhVNo, Pici, BuyUser;
    bool OnlyExpiring = false; // lines expiring within ExpiryDays that still have stock
    int ExpiryDays = 0;
};

// The one statement of the report's query.
QString stockin1_query_sql(const Stockin1Filter &filter, const QDate &today);
// Grid columns: with the amount right the price and amount columns too.
QString stockin1_grid_titles(bool amountRight);
QString stockin1_grid_fields(bool amountRight);
// "采购进货报表": its name, the date message, the query and list sorts and the grid with and without the
// amounts.
TReportScreenDef stockin1_definition();
