#pragma once

#include <QDate>
#include <QString>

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
