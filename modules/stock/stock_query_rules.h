#pragma once

#include "framework/report_query_rules.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The statements and texts of the stock screens (stock query, stock warning, stock detail, monthly
// receipts) and the definitions of the two reports, free of windows.

// The on-hand rows of the three search texts (each trimmed, wrapped in "%" and quoted; empty matches
// everything); onlyInStock: only rows whose quantity is above zero.
QString whquery_sql(const QString &itemNo, const QString &itemName, const QString &whVNo, bool onlyInStock);
// The ledger of one item in one warehouse with the item's name and the party's name.
QString whquery_ledger_sql(const QString &itemNo, const QString &whVNo);
// The receipt layers of one item in one warehouse that still have something left.
QString whquery_layers_sql(const QString &itemNo, const QString &whVNo);
// Grid columns of the three pages: with the amount right the prices and amounts too.
QString whquery_onhand_titles(bool amountRight);
QString whquery_onhand_fields(bool amountRight);
QString whquery_ledger_titles(bool amountRight);
QString whquery_ledger_fields(bool amountRight);
QString whquery_layer_titles(bool amountRight);
QString whquery_layer_fields(bool amountRight);
// A footer sum ("###0.00").
QString whquery_footer_text(double sum);

// The average price of a group: amount / quantity in "#,##0.00##"; zeroText when the quantity is zero
// within the tolerance.
QString stock_average_price_text(double amount, double qty, const QString &zeroText);

// The stock warning's statement and the test at start whether there is anything to warn about.
QString whwarning_sql();
QString whwarning_startup_sql();

// The stock detail's statement: the movements of the range in the language ("C" or "E"), for the item
// code and name compared exactly or as a part.
QString whdetail_sql(const QDate &from, const QDate &to, const QString &language, const QString &itemNo,
                     const QString &itemName, bool exact);
// The stock detail's grid, English when the language is "E".
QString whdetail_grid_titles(bool amountRight, bool english);
QString whdetail_grid_fields(bool amountRight);
// "物料进出库明细报表" (English when english): its name, the date message, the sort, the grid with and
// without the amounts, the earliest date, the count caption and the export's file-in-use message.
TReportScreenDef whdetail_definition(bool english);

// The monthly receipts of a business month ("yyyy", "mm") and the vendor filters.
QString inwhmonth_sql(int year, int month, const QString &vendorId, const QString &vendorName);
// "入仓按月分类报表": its name, the sort and the grid.
TReportScreenDef inwhmonth_definition();
// "VBEDATE" of a period "yyyy.mm": the first and last day of its business month as Chinese dates joined
// by "至"; empty for a text that is no period.
QString inwhmonth_period_text(const QString &period);
