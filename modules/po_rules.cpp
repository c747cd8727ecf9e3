#include "modules/po_rules.h"

#include "dataaccess/app_error.h"
#include "dataaccess/small_helpers.h"
#include "dataaccess/sql_builders.h"

#include <QLocale>

void po_recompute_line(TPoLineValues &line, const TUnitFactor &factor)
{
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    line.Amount = round_to(2, line.Qty * line.UnitPrice);
}

void po_check_line(TPoLineValues &line, const QDate &today, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    if (!line.ProdDate.isValid() || today.daysTo(line.ProdDate) < -po_tolerance)
        raise_error(QStringLiteral("错误:预计来货日期不能小于今天 !"));
    if (line.UnitQty < po_tolerance)
        raise_error(QStringLiteral("错误:订单数量必须大于 0 !"));
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:订单单位或库存单位不能为空 !"));
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    if (line.Qty < po_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(订单数量)必须大于 0 !"));
    if (round_to(4, line.Qty - line.UseQty) < -po_tolerance)
        raise_error(QStringLiteral(
            "错误:转换成库存单位的数量(订单数量)不能小于来货数量,可能是单位转换设置不正确 !"));
    if (line.UnitPrice < -po_tolerance)
        raise_error(QStringLiteral("错误:单价不能小于 0 !"));
    line.Amount = line.UnitPrice != 0 ? round_to(2, line.Qty * line.UnitPrice) : 0.0;
}

bool po_line_has_receipts(double useQty)
{
    return useQty > po_tolerance;
}

QString format_qty(double value)
{
    QLocale c(QLocale::English, QLocale::UnitedStates);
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
    if (!bookDate.isValid() || bookDate < today.addDays(-8000))
        raise_error(QStringLiteral("请输入正确的") + dateCaption + QStringLiteral(" !"));
    if (vendorId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:供应商不能为空 !"));
    if (paidAmt - allAmt > po_tolerance)
        raise_error(QStringLiteral("错误:已付金额不能大于总金额 !"));
}

QString po_number_exists_sql(const QString &keyNo, const QString &number)
{
    return QStringLiteral(" select keyno from poh where keyno<>") + quoted_str(keyNo)
           + QStringLiteral(" and VTXNO=") + quoted_str(number);
}
