#pragma once

#include "modules/lines/item_lines.h"

#include <QDate>
#include <QString>

// The purchase order's checks and sums, free of windows so that tests call them directly. Every check
// raises AppError with the message the clerk sees; nothing here talks to the server.

// The values of one order line that its checks read and its computation sets.
struct TPoLineValues
{
    QString ItemNo;
    QDate ProdDate;
    double UnitQty = 0;
    QString UnitNo;
    QString WhUnitNo;
    double UseQty = 0;
    double UnitPrice = 0;
    // set by po_check_line
    double Qty = 0;
    double Amount = 0;
};

// The line checks in their order; on success Qty is the quantity in the stock unit and Amount its value.
void po_check_line(TPoLineValues &line, const QDate &today, const TUnitFactor &factor);

// QTY and AMOUNT recomputed while a line is edited (no checks).
void po_recompute_line(TPoLineValues &line, const TUnitFactor &factor);

// A line that has received goods keeps its item and price and cannot be deleted.
bool po_line_has_receipts(double useQty);

// Raises the refusal of deleting a line with received goods.
void po_check_line_delete(double useQty);

// The header checks of the save, in their order. dateCaption is the caption of the date's label.
void po_check_header(const QDate &bookDate, const QDate &today, const QString &dateCaption,
                     const QString &vendorId, double paidAmt, double allAmt);
