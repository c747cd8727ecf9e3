/*
 * Checks and sums for purchase-order lines and headers. While a line is edited, po_recompute_line
 * refreshes Qty and Amount. Before a save, po_check_line validates the line and leaves those same
 * two values set. The delete and header checks refuse by raising the message the clerk sees.
 * Conversion between the order unit and the stock unit goes through the factor the caller passes
 * in.
 */
#include "modules/purchasing/purchase_order_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"

void po_recompute_line(TPoLineValues &line, const TUnitFactor &factor)
{
    // Without both units there is no factor to apply, so the previous Qty and Amount stay as they
    // were.
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    // Example: 3 order units at a factor of 12 give Qty 36, and at UnitPrice 1.5 that is Amount
    // 54. Qty keeps four decimals and Amount two.
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    line.Amount = round_to(2, line.Qty * line.UnitPrice);
}

void po_check_line(TPoLineValues &line, const QDate &today, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    if (!line.ProdDate.isValid() || today.daysTo(line.ProdDate) < -qty_tolerance)
        raise_error(QStringLiteral("错误:预计来货日期不能小于今天 !"));
    check_line_quantity(line.UnitQty, line.UnitNo, line.WhUnitNo, line.UseQty, line.UnitPrice, factor,
                        {QStringLiteral("订单数量"), QStringLiteral("订单单位"), QStringLiteral("来货数量"),
                         QStringLiteral("单价")},
                        line.Qty);
    line.Amount = line_amount(line.Qty, line.UnitPrice);
}

bool po_line_has_receipts(double useQty)
{
    // A used quantity within the tolerance counts as none, so a rounding residue does not block
    // deleting the line.
    return useQty > qty_tolerance;
}

void po_check_line_delete(double useQty)
{
    if (po_line_has_receipts(useQty))
        raise_error(QStringLiteral("错误:此物品的来货数量=") + format_qty(useQty)
                    + QStringLiteral(" (等于0可删除),不能删除 !"));
}

void po_check_header(const QDate &bookDate, const QDate &today, const QString &dateCaption,
                     const QString &vendorId, double paidAmt, double allAmt)
{
    check_book_date(bookDate, today, dateCaption);
    if (vendorId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:供应商不能为空 !"));
    // The paid amount may exceed the total by up to the tolerance before the save is refused.
    if (paidAmt - allAmt > qty_tolerance)
        raise_error(QStringLiteral("错误:已付金额不能大于总金额 !"));
}
