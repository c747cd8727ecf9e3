/*
 * The purchase order's rules as plain functions: each check calls raise_error at its first failing
 * condition, so the order of the tests decides which message the clerk sees. Quantities are turned
 * into the stock unit by the caller's factor and rounded to four decimals, amounts to two.
 * check_line_quantity and line_amount carry no order-specific text, the words coming in through
 * TLineQtyWords.
 */
#include "modules/po_rules.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"

#include <QLocale>

void po_recompute_line(TPoLineValues &line, const TUnitFactor &factor)
{
    // With either unit still empty nothing is computed and Qty and Amount keep their old values.
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    // E.g. 2 of a unit with factor 12 gives Qty 24; at price 1.5 Amount becomes 36.00.
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    line.Amount = round_to(2, line.Qty * line.UnitPrice);
}

void po_check_line(TPoLineValues &line, const QDate &today, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    // daysTo is a whole number, so against -0.0000999 any day before today refuses while today
    // passes; an unset date is refused too.
    if (!line.ProdDate.isValid() || today.daysTo(line.ProdDate) < -po_tolerance)
        raise_error(QStringLiteral("错误:预计来货日期不能小于今天 !"));
    check_line_quantity(line.UnitQty, line.UnitNo, line.WhUnitNo, line.UseQty, line.UnitPrice, factor,
                        {QStringLiteral("订单数量"), QStringLiteral("订单单位"), QStringLiteral("来货数量"),
                         QStringLiteral("单价")},
                        line.Qty);
    // Runs after check_line_quantity has set Qty, so the amount uses the converted quantity.
    line.Amount = line_amount(line.Qty, line.UnitPrice);
}

void check_line_quantity(double unitQty, const QString &unitNo, const QString &whUnitNo, double useQty,
                         double unitPrice, const TUnitFactor &factor, const TLineQtyWords &words, double &qty)
{
    // A typed quantity such as 0.00005 counts as zero and is refused.
    if (unitQty < po_tolerance)
        raise_error(QStringLiteral("错误:") + words.UnitQty + QStringLiteral("必须大于 0 !"));
    if (unitNo.trimmed().isEmpty() || whUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + words.UnitNo + QStringLiteral("或库存单位不能为空 !"));
    // qty is written here, before the remaining checks, so it holds the converted value even when
    // a later check refuses.
    qty = round_to(4, unitQty * factor(unitNo, whUnitNo));
    if (qty < po_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + words.UnitQty + QStringLiteral(")必须大于 0 !"));
    // E.g. ordering 10 when 12 have already arrived gives -2 and is refused: an order cannot fall
    // below what was received.
    if (round_to(4, qty - useQty) < -po_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + words.UnitQty + QStringLiteral(")不能小于")
                    + words.UseQty + QStringLiteral(",可能是单位转换设置不正确 !"));
    // A zero price passes, giving a free line.
    if (unitPrice < -po_tolerance)
        raise_error(QStringLiteral("错误:") + words.UnitPrice + QStringLiteral("不能小于 0 !"));
}

double line_amount(double qty, double unitPrice)
{
    // A zero price yields exactly 0 without multiplying.
    return unitPrice != 0 ? round_to(2, qty * unitPrice) : 0.0;
}

bool po_line_has_receipts(double useQty)
{
    return useQty > po_tolerance;
}

QString format_qty(double value)
{
    // A fixed English locale gives ',' thousands and '.' decimals whatever the system's locale.
    QLocale c(QLocale::English, QLocale::UnitedStates);
    // E.g. 1234.5 becomes "1,234.5000" here and "1,234.5" after the trimming; 12.0 ends as "12".
    QString text = c.toString(value, 'f', 4);
    // keep at least no decimals: "#,##0.####"
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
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
    // A date more than 8000 days before today is refused like an invalid one.
    if (!bookDate.isValid() || bookDate < today.addDays(-8000))
        raise_error(QStringLiteral("请输入正确的") + dateCaption + QStringLiteral(" !"));
    if (vendorId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:供应商不能为空 !"));
    // E.g. 100.00 paid against a total of 99.99 exceeds the tolerance and is refused.
    if (paidAmt - allAmt > po_tolerance)
        raise_error(QStringLiteral("错误:已付金额不能大于总金额 !"));
}

QString po_number_exists_sql(const QString &keyNo, const QString &number)
{
    // keyno<> leaves out the order being saved, so only another order with the same VTXNO is
    // found.
    return QStringLiteral(" select keyno from poh where keyno<>") + quoted_str(keyNo)
           + QStringLiteral(" and VTXNO=") + quoted_str(number);
}
