#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The purchase order's checks and sums, free of windows so that tests call them directly. Every check
// raises AppError with the message the clerk sees; nothing here talks to the server.

// Quantities and amounts within this distance of zero count as zero.
inline constexpr double po_tolerance = 0.0000999;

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

// The factor that turns a quantity in a unit into one in the stock unit.
using TUnitFactor = std::function<double(const QString &unitNo, const QString &stockUnitNo)>;

// The words of the quantity checks that differ between documents: the typed quantity ("订单数量"), its
// unit ("订单单位"), the quantity later documents used ("来货数量") and the price ("单价").
struct TLineQtyWords
{
    QString UnitQty;
    QString UnitNo;
    QString UseQty;
    QString UnitPrice;
};

// The quantity and price checks of an item line, in their order. qty is set to the quantity in the stock
// unit as soon as it is known, so that a caller can show it when a later check refuses.
void check_line_quantity(double unitQty, const QString &unitNo, const QString &whUnitNo, double useQty,
                         double unitPrice, const TUnitFactor &factor, const TLineQtyWords &words, double &qty);

// AMOUNT of a line: quantity times price to the cent, 0 for a free line.
double line_amount(double qty, double unitPrice);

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

// The query that finds another order with a typed number.
QString po_number_exists_sql(const QString &keyNo, const QString &number);

// "1,234.5" style text of a quantity: thousands separators, up to four decimals.
QString format_qty(double value);
