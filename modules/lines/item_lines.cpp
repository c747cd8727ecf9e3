/*
 * Holds the window-free checks and figures of an item line. check_line_quantity runs the quantity
 * and price checks in order and leaves the stock-unit quantity in qty. line_amount and
 * check_edited_qty work on that quantity. check_book_date and format_qty cover the document's date
 * and the display of a quantity.
 */
#include "modules/lines/item_lines.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"

#include <QLocale>

#include <cmath>

void check_line_quantity(double unitQty, const QString &unitNo, const QString &whUnitNo, double useQty,
                         double unitPrice, const TUnitFactor &factor, const TLineQtyWords &words, double &qty)
{
    if (unitQty < qty_tolerance)
        raise_error(QStringLiteral("错误:") + words.UnitQty + QStringLiteral("必须大于 0 !"));
    if (unitNo.trimmed().isEmpty() || whUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + words.UnitNo + QStringLiteral("或库存单位不能为空 !"));
    // Written to the caller's qty before the next checks, so it stays set when one of them raises.
    // Example: 2 boxes with a factor of 12 give 24; a useQty of 30 then fails below, since 24 − 30
    // is −6.
    qty = round_to(4, unitQty * factor(unitNo, whUnitNo));
    if (qty < qty_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + words.UnitQty
                    + QStringLiteral(")必须大于 0 !"));
    if (round_to(4, qty - useQty) < -qty_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + words.UnitQty + QStringLiteral(")不能小于")
                    + words.UseQty + QStringLiteral(",可能是单位转换设置不正确 !"));
    if (unitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:") + words.UnitPrice + QStringLiteral("不能小于 0 !"));
}

double line_amount(double qty, double unitPrice)
{
    return unitPrice != 0 ? round_to(2, qty * unitPrice) : 0.0;
}

void check_edited_qty(double qty, double qtyWhenEditBegan)
{
    if (std::abs(qty - qtyWhenEditBegan) > qty_tolerance)
        raise_error(QStringLiteral(
            "错误:修改时转换数量发生改变,不能保存,此情况可能是转换单位中的数据发生变化影起的!"));
}

void check_book_date(const QDate &bookDate, const QDate &today, const QString &dateCaption)
{
    if (!bookDate.isValid() || bookDate < today.addDays(-8000))
        raise_error(QStringLiteral("请输入正确的") + dateCaption + QStringLiteral(" !"));
}

QString format_qty(double value)
{
    QLocale c(QLocale::English, QLocale::UnitedStates);
    QString text = c.toString(value, 'f', 4);
    // keep at least no decimals: "#,##0.####"
    if (text.contains(QLatin1Char('.'))) {
        // Example: 1234.5 becomes "1,234.5000", then loses its zeros to "1,234.5"; 2 becomes
        // "2.0000", then "2.", then "2".
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}
