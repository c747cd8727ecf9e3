/*
 * Checks and computes a goods receipt's lines and header, raising an error with the clerk's
 * message at the first rule that fails. A line check runs its field tests, lets
 * check_line_quantity set Qty in the stock unit, derives Amount from it, then holds an imported
 * line to its starting quantity.
 */
#include "modules/purchasing/goods_receipt_rules.h"

#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"

#include <QLocale>

namespace {

// Days from the start of today to a stamp, with the fraction of a day: a date of tomorrow is 1.
double days_after(const QDateTime &stamp, const QDate &today)
{
    // 86,400,000 ms make one day: a stamp at 12:00 today gives 0.5, one at 00:00 tomorrow gives
    // 1.0.
    return double(QDateTime(today, QTime(0, 0)).msecsTo(stamp)) / 86400000.0;
}

// "#,##0.00##": thousands separators, two to four decimals.
QString format_qty_2to4(double value)
{
    // Four decimals, then at most two trailing zeros dropped: 1234.5 becomes "1,234.5000" and then
    // "1,234.50"; 0.1234 is left as it is.
    QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 4);
    for (int i = 0; i < 2 && text.endsWith(QLatin1Char('0')); ++i)
        text.chop(1);
    return text;
}

} // namespace

double stockin_line_amount(double qty, double unitPrice)
{
    return line_amount(qty, unitPrice);
}

void stockin_check_line(TStockinLineValues &line, const QDate &today, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    if (line.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    // Any later day is refused; a stamp later today is not.
    if (line.ProdDate.isValid() && days_after(line.ProdDate, today) >= 0.9)
        raise_error(QStringLiteral("错误:生产日期不能大于今天 !"));
    // The end date must lie at least a whole day past today's midnight: 00:00 tomorrow gives 1 and
    // passes, any time today is refused, as is a missing date.
    if (!line.EndDate.isValid() || days_after(line.EndDate, today) < 1)
        raise_error(QStringLiteral("错误:有效期至(日期)应大于今天 !"));
    check_line_quantity(line.UnitQty, line.UnitNo, line.WhUnitNo, line.UseQty, line.UnitPrice, factor,
                        {QStringLiteral("进货数量"), QStringLiteral("进货单位"), QStringLiteral("已用数量"),
                         QStringLiteral("进货单价")},
                        line.Qty);
    // Runs after check_line_quantity because that call sets line.Qty.
    line.Amount = stockin_line_amount(line.Qty, line.UnitPrice);
    if (!line.PoSourceNo.trimmed().isEmpty() && line.Qty - line.ImportMaxQty > qty_tolerance)
        raise_error(QStringLiteral("错误:从订单中导入的数量不能改大,只能改小,最大数量=")
                    + format_qty_2to4(line.ImportMaxQty) + QStringLiteral(" !"));
}

bool stockin_price_locked(double useQty)
{
    // Uses the same tolerance as the checks, so a trace of used stock within it leaves the price
    // editable.
    return useQty > qty_tolerance;
}

void stockin_check_line_delete(double useQty)
{
    // No tolerance here: stock that left the layer at all keeps the line.
    if (useQty > 0)
        raise_error(QStringLiteral("错误:此物品的已用数量=") + format_qty(useQty)
                    + QStringLiteral(" (等于0可删除),不能删除 !"));
}

void stockin_check_header(const QDate &bookDate, const QDate &storedDate, const QDate &today,
                          const QString &vendorId, double paidAmt, double allAmt,
                          const std::function<bool(const QDate &)> &monthLocked)
{
    check_book_date(bookDate, today, QStringLiteral("进货日期"));
    if (vendorId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:供应商不能为空 !"));
    check_month_open(bookDate, storedDate, monthLocked);
    // Paid may exceed the total only by less than the tolerance.
    if (paidAmt - allAmt > qty_tolerance)
        raise_error(QStringLiteral("错误:已付金额不能大于总金额 !"));
}
