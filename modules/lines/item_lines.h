#pragma once

#include <QDate>
#include <QString>

#include <functional>

// The checks and sums every document with item lines shares (orders, receipts, deliveries, issues,
// production receipts), free of windows. Every check raises AppError with the message the clerk sees.

// Quantities and amounts within this distance of zero count as zero. The database has the same figure as
// QTY_TOL(); a statement the program sends compares with that function, never with a number of its own.
inline constexpr double qty_tolerance = 0.0000999;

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
                         double unitPrice, const TUnitFactor &factor, const TLineQtyWords &words,
                         double &qty);

// AMOUNT of a line: quantity times price to the cent, 0 for a free line.
double line_amount(double qty, double unitPrice);

// A stored line keeps its quantity in the stock unit: an edit whose recomputed quantity moved from the
// one it had when the edit began (the unit conversion changed since) is refused.
void check_edited_qty(double qty, double qtyWhenEditBegan);

// The document's date: refused when missing or more than 8000 days back ("请输入正确的" + caption).
void check_book_date(const QDate &bookDate, const QDate &today, const QString &dateCaption);

// "1,234.5" style text of a quantity: thousands separators, up to four decimals.
QString format_qty(double value);
