#pragma once

#include "modules/lines/item_lines.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The goods receipt's checks and sums, free of windows so that tests and the bench call them directly.
// Every check raises AppError with the message the clerk sees. The lines a receipt takes over from open
// purchase orders are in open_po_lines_rules.

// The values of one receipt line that its checks read and its computation sets.
struct TStockinLineValues
{
    QString ItemNo;
    QString WhVno;
    QDateTime ProdDate;
    QDateTime EndDate;
    double UnitQty = 0;
    QString UnitNo;
    QString WhUnitNo;
    double UseQty = 0;
    double UnitPrice = 0;
    QString PoSourceNo;      // the order line it was imported from; empty on a typed line
    double ImportMaxQty = 0; // an imported line's quantity when its edit began
    // set by stockin_check_line
    double Qty = 0;
    double Amount = 0;
};

// The line checks of line OK in their order; on success Qty is the quantity in the stock unit and Amount
// its value. An imported line can only be lowered, never raised above ImportMaxQty.
void stockin_check_line(TStockinLineValues &line, const QDate &today, const TUnitFactor &factor);

// AMOUNT of a line: quantity times price to the cent, 0 for a free line.
double stockin_line_amount(double qty, double unitPrice);

// A line whose stock later documents used keeps its price.
bool stockin_price_locked(double useQty);

// Raises the refusal of deleting a line of which anything at all was used.
void stockin_check_line_delete(double useQty);

// The header checks of the save, in their order; monthLocked is asked only once the earlier ones pass.
// storedDate: the receipt's date as stored (invalid for a new one); its month must be open as well.
void stockin_check_header(const QDate &bookDate, const QDate &storedDate, const QDate &today,
                          const QString &vendorId, double paidAmt, double allAmt,
                          const std::function<bool(const QDate &)> &monthLocked);
