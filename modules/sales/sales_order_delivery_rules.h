#pragma once

#include "modules/lines/item_lines.h"
#include "modules/lines/stock_tally.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

class TDocumentSession;

// The checks, sums and statements of the sales order and the delivery, free of windows so that tests and
// the bench call them directly. Every check raises AppError with the message the clerk sees. The lines a
// delivery takes over from open orders are in open_so_lines_rules.

// The values of one sales-order or delivery line that its checks read and its computation sets.
struct TSalesLineValues
{
    QString ItemNo;
    QString WhVno; // checked on delivery lines only
    double UnitQty = 0;
    QString UnitNo;
    QString WhUnitNo;
    double UseQty = 0; // delivered (order line) or returned (delivery line)
    double UnitPrice = 0;
    double HuikouAmt = 0; // the line's rebate
    // set by the checks
    double Qty = 0;
    double Amount = 0;
};

// AMOUNT of a line: quantity times price less the rebate, to the cent; 0 for a free line whatever its
// rebate.
double sales_line_amount(double qty, double unitPrice, double rebate);

// QTY and AMOUNT recomputed while a line is edited (no checks; nothing when a unit is missing).
void sales_recompute_line(TSalesLineValues &line, const TUnitFactor &factor);

// Line OK of a sales-order line, in its order; sets Qty and Amount.
void so_check_line(TSalesLineValues &line, const TUnitFactor &factor);
// Line OK of a delivery line up to its amount, in its order; sets Qty and Amount.
void sale_check_line(TSalesLineValues &line, const TUnitFactor &factor);

// An order line with deliveries keeps its item; it cannot be deleted.
bool so_line_delivered(double useQty);
void so_check_line_delete(double useQty);
// A delivery line with returns cannot be deleted.
void sale_check_line_delete(double useQty);
// The save's header checks of the order and of the delivery, in their order; monthLocked is asked only
// once the earlier ones pass.
void so_check_header(const QDate &bookDate, const QDate &today, const QString &custId);
// storedDate: the delivery's date as stored (invalid for a new one); its month must be open as well.
void sale_check_header(const QDate &bookDate, const QDate &storedDate, const QDate &today,
                       const QString &custId, const std::function<bool(const QDate &)> &monthLocked,
                       double paidAmt, double allAmt);

// Refuses quantity for key (an item and a warehouse) when it exceeds the stock on hand; "ALL" tests
// every entry of tally in its order and names the first that fails.
void sale_check_stock(const QString &key, double quantity, const TStockTally &tally, const TOnHand &onHand);

// What picking a stock row proposes to deliver: its stock on hand less what the lines confirmed in this
// window already take from the same item and warehouse (taken), never below 0.
double sale_proposed_qty(double onHand, double taken);

// A code typed into the stock-row lookup that no stock row has: an item that exists but has no stock is
// named as such (the clerk typed it right), any other code is unknown. An empty text for the latter, so
// that the lookup says it does not know the code.
QString sale_item_without_stock_message(const QString &typed,
                                        const std::function<bool(const QString &)> &known);
// The valid item with the code itemNo, and whether the database has it.
QString sale_item_sql(const QString &itemNo);
bool database_item_known(const QString &itemNo);

// The customers a sales document is made out to, and the items an order line picks from.
QString sales_customers_sql();
QString so_items_sql();
// The stock rows a delivery line picks from, and the consumed layers of one stored line.
QString sale_stock_rows_sql();
QString sale_deduction_sql(const QString &keyNo, int iseq);
// The delivery line stored under a line key, if any.
QString sale_stored_line_sql(const QString &sourceNo);
