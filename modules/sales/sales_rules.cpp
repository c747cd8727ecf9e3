/*
 * Holds the sales-order and delivery checks, plus what a delivery needs around stock and imported
 * order lines. TSaleStockTally keeps parallel Keys and Qtys lists under "item;&warehouse" keys,
 * and sale_check_stock reads those keys back through Split to test each one against an on-hand
 * callback. The SQL builders produce text for number clashes, stock on hand, stock rows, consumed
 * layers and open order lines. Import runs as selso_check_tick or selso_row_importable, then
 * sale_check_import_row, then sale_append_imported_line, which writes one delivery line into the
 * lines dataset.
 */
#include "modules/sales/sales_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"

namespace {

const QString kSumFormat = QStringLiteral("###0.####");
// Raised both for an empty key and for a key without the ";&" separator.
const QString kStockKeyError = QStringLiteral("检查库存数量出错,物品编号或仓库编号不能为空!");

// Quantity, unit, conversion and price checks common to order and delivery lines, after their own
// first checks; qtyWord names the typed quantity, priceWord the price.
void check_quantity_and_price(TSalesLineValues &line, const TUnitFactor &factor, const QString &qtyWord,
                              const QString &priceWord, bool againstUsed)
{
    // The first failing test raises. Qty is set before the later tests read it.
    if (line.UnitQty < sales_tolerance)
        raise_error(QStringLiteral("错误:") + qtyWord + QStringLiteral("必须大于 0 !"));
    if (line.HuikouAmt < -sales_tolerance)
        raise_error(QStringLiteral("错误:回扣总额不能小于 0 !"));
    if (line.UnitPrice < -sales_tolerance)
        raise_error(QStringLiteral("错误:") + priceWord + QStringLiteral("不能小于 0 !"));
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:数量单位或库存单位不能为空 !"));
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    if (line.Qty < sales_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + qtyWord + QStringLiteral(")必须大于 0 !"));
    // Against UseQty only when the caller asks. The difference is rounded to 4 decimals first, so
    // float noise below that does not refuse a line.
    if (againstUsed && round_to(4, line.Qty - line.UseQty) < -sales_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + qtyWord
                    + QStringLiteral(")不能小于送货数量,可能是单位转换设置不正确 !"));
    line.Amount = sales_line_amount(line.Qty, line.UnitPrice, line.HuikouAmt);
    if (line.Amount < -sales_tolerance)
        raise_error(QStringLiteral("错误:金额不能小于 0 !"));
}

} // namespace

double sales_line_amount(double qty, double unitPrice, double rebate)
{
    // Example: qty 4, price 1.25 and rebate 0.5 give 4.50. A price of exactly 0 always gives 0.
    return unitPrice != 0 ? round_to(2, qty * unitPrice - rebate) : 0.0;
}

void sales_recompute_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    // A missing unit leaves both results untouched, with no error.
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        return;
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    line.Amount = sales_line_amount(line.Qty, line.UnitPrice, line.HuikouAmt);
}

void so_check_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    check_quantity_and_price(line, factor, QStringLiteral("订单数量"), QStringLiteral("单价"), true);
}

void sale_check_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    if (line.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    // Delivery lines are not compared with their returned quantity.
    check_quantity_and_price(line, factor, QStringLiteral("出货数量"), QStringLiteral("出货单价"), false);
}

bool so_line_delivered(double useQty)
{
    return useQty > sales_tolerance;
}

void so_check_line_delete(double useQty)
{
    if (so_line_delivered(useQty))
        raise_error(QStringLiteral("送货数量 >0 ,不能删除 !"));
}

void sale_check_line_delete(double useQty)
{
    if (useQty > sales_tolerance)
        raise_error(QStringLiteral("退货数量 >0 ,不能删除 !"));
}

void sale_check_edited_qty(double qty, double editQty)
{
    // editQty is QTY as it stood when the edit began. If the unit conversion now gives 24 where it
    // gave 36, the save is refused, because the stock already counted would no longer match.
    if (qAbs(qty - editQty) > sales_tolerance)
        raise_error(QStringLiteral("错误:修改时转换数量发生改变,不能保存,此情况可能是转换单位中的数据发生变化影起的!"));
}

void so_check_header(const QDate &bookDate, const QDate &today, const QString &custId)
{
    // Refuses an invalid date and any date more than 8000 days before today. The customer is
    // checked only after that.
    if (!bookDate.isValid() || bookDate < today.addDays(-8000))
        raise_error(QStringLiteral("请输入正确的出货日期 !"));
    if (custId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:客户信息不能为空 !"));
}

void sale_check_header(const QDate &bookDate, const QDate &today, const QString &custId,
                       const std::function<bool(const QDate &)> &monthLocked, double paidAmt, double allAmt)
{
    so_check_header(bookDate, today, custId);
    // monthLocked may be empty, in which case no month test is made. The paid-amount test comes
    // after it.
    if (monthLocked && monthLocked(bookDate))
        raise_error(QStringLiteral("该日期的月份数据已被锁定,不能进行新增和修改操作,") + QStringLiteral("\n\r")
                    + QStringLiteral("如确需改动请先到 系统设置->锁定数据 解锁该月份! "));
    if (paidAmt - allAmt > sales_tolerance)
        raise_error(QStringLiteral("错误:已收金额不能大于总金额 !"));
}

QString so_number_exists_sql(const QString &keyNo, const QString &number)
{
    // The document's own keyno is excluded, so saving it again does not find itself. Any row
    // returned means another order already uses the number.
    return QStringLiteral(" select keyno from SOH where keyno<>") + quoted_str(keyNo) + QStringLiteral(" and VTXNO=")
           + quoted_str(number);
}

QString sale_number_exists_sql(const QString &keyNo, const QString &number)
{
    return QStringLiteral(" select keyno from saleh where keyno<>") + quoted_str(keyNo)
           + QStringLiteral(" and VTXNO=") + quoted_str(number);
}

QString TSaleStockTally::Key(const QString &itemNo, const QString &whVno)
{
    // Example: item A01 in warehouse W1 gives "A01;&W1".
    return itemNo + QStringLiteral(";&") + whVno;
}

bool TSaleStockTally::Split(const QString &key, QString *itemNo, QString *whVno)
{
    // The split is at the first ";&". A key without it returns false and leaves both outputs
    // unchanged. The warehouse part is cut to 30 characters.
    const qsizetype at = key.indexOf(QLatin1String(";&"));
    if (at < 0)
        return false;
    *itemNo = key.left(at);
    *whVno = key.mid(at + 2, 30);
    return true;
}

double TSaleStockTally::Sum(const QString &key) const
{
    const qsizetype i = Keys.indexOf(key);
    // An absent key sums to 0.
    return i < 0 ? 0.0 : Qtys.value(i).toDouble();
}

void TSaleStockTally::Add(const QString &key, double qty)
{
    const qsizetype i = Keys.indexOf(key);
    if (i < 0) {
        Keys << key;
        // New keys go to the end, so "ALL" checks entries in the order they were first added.
        Qtys << format_float(kSumFormat, qty);
    } else {
        Qtys[i] = format_float(kSumFormat, Qtys.value(i).toDouble() + qty);
    }
}

void TSaleStockTally::Remove(const QString &key, double qty)
{
    const qsizetype i = Keys.indexOf(key);
    if (i < 0)
        return;
    // Removing an unknown key does nothing. A sum that falls to the tolerance or below drops the
    // entry. For example, 5 less 5 removes the key, so Sum then returns 0.
    const double left = Qtys.value(i).toDouble() - qty;
    if (left <= sales_tolerance) {
        Keys.removeAt(i);
        Qtys.removeAt(i);
    } else {
        Qtys[i] = format_float(kSumFormat, left);
    }
}

void sale_check_stock(const QString &key, double quantity, const TSaleStockTally &tally, const TOnHand &onHand)
{
    // An empty key is refused before the "ALL" test.
    if (key.isEmpty())
        raise_error(kStockKeyError);
    if (key == QLatin1String("ALL")) {
        for (qsizetype i = 0; i < tally.Keys.size(); ++i)
            sale_check_stock(tally.Keys.at(i), tally.Qtys.value(i).toDouble(), tally, onHand);
        return;
    }
    QString itemNo, whVno;
    if (!TSaleStockTally::Split(key, &itemNo, &whVno))
        raise_error(kStockKeyError);
    const double stock = onHand(itemNo, whVno);
    // A shortfall within the tolerance passes. The message shows the stock on hand as formatted.
    if (quantity - stock > sales_tolerance)
        raise_error(QStringLiteral("错误:物品编号[ ") + itemNo + QStringLiteral(" ]出货数量不能大于库存数量")
                    + format_float(QStringLiteral("#,##0.####"), stock));
}

QString sale_on_hand_sql(const QString &itemNo, const QString &whVno)
{
    return QStringLiteral("select qty from SP_GETWHQTY(") + quoted_str(itemNo) + QStringLiteral(",")
           + quoted_str(whVno) + QStringLiteral(")");
}

QString sale_on_hand_all_sql(const TSaleStockTally &tally)
{
    QStringList parts;
    for (qsizetype i = 0; i < tally.Keys.size(); ++i) {
        QString itemNo, whVno;
        if (!TSaleStockTally::Split(tally.Keys.at(i), &itemNo, &whVno))
            return QString();
        // Each part carries its index i as column i, so the rows of the union can be matched back
        // to Keys. One malformed key makes the whole result empty, and so does an empty tally.
        parts << QStringLiteral("select cast(%1 as integer) i, qty from SP_GETWHQTY(").arg(i) + quoted_str(itemNo)
                     + QStringLiteral(",") + quoted_str(whVno) + QStringLiteral(")");
    }
    return parts.join(QStringLiteral(" union all "));
}

QString sale_stock_rows_sql()
{
    // Only stock rows whose quantity is above the literal threshold are listed, ordered by item
    // and then warehouse.
    return QStringLiteral(
        " select h.itemno||h.keyno itemnokeyno,h.keyno whhkeyno,h.itemno,b.cname,h.whvno,l.cname whcname,h.qty,"
        "b.unitvno,b.guige,b.unitcname,b.custunitprice from whh h inner join qxitem b on h.itemno=b.itemno"
        " inner join qxtypel l on (l.keyno='60000000000306' and l.vno=h.whvno) where h.qty>0.0000999 and "
        " b.status<>'X' order by h.itemno,h.whvno");
}

QString sale_deduction_sql(const QString &keyNo, int iseq)
{
    return QStringLiteral(" select m.vseq,m.bookdate,m.vendorid,v.cname,m.qty,m.useqty,m.whvno,unitprice from salem m"
                          " left join vendor v on m.vendorid=v.vendorid where keyno=")
           + quoted_str(keyNo) + QStringLiteral(" and iseq=") + QString::number(iseq);
}

QString sale_stored_line_sql(const QString &sourceNo)
{
    return QStringLiteral(" select KEYNO from SALEL where SOURCENO=") + quoted_str(sourceNo);
}

QString sale_open_so_lines_sql(const QString &custId)
{
    // osendqty starts out as the enable quantity, so each row initially proposes sending all that
    // can still be sent.
    return QStringLiteral(" select ovtxno,obookdate,oitemno,oitemcname,oguige,oqty,ouseqty,oqtycha,owhhqty,"
                          "oenableqty,oenableqty osendqty, owhunitno,ounitcname,ounitprice,owhvno,owhcname,"
                          "ohetongno,ososourceno,oywuser,owhhkeyno from sp_selso(")
           + quoted_str(custId) + QStringLiteral(")");
}

void selso_check_tick(double sendQty, double enableQty)
{
    // Example: sending 12 where 10 can be sent gives -2 and is refused. Sending exactly 10 passes.
    if (sendQty <= sales_tolerance)
        raise_error(QStringLiteral("错误:本次送货数量必须大于 0 !"));
    if (enableQty - sendQty <= -sales_tolerance)
        raise_error(QStringLiteral("错误:本次送货数量不能大于可送数量 !"));
}

bool selso_row_importable(const TSelSoRow &row)
{
    // The same bounds as selso_check_tick, given as a yes or no answer, and a row without an item
    // is not importable.
    return row.SendQty > sales_tolerance && row.SendQty < row.EnableQty + sales_tolerance
           && !row.ItemNo.trimmed().isEmpty();
}

void sale_check_import_row(const TSelSoRow &row)
{
    // The same messages as a delivery line's own check, in the same order.
    if (row.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    if (row.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    if (row.SendQty < sales_tolerance)
        raise_error(QStringLiteral("错误:出货数量必须大于 0 !"));
    if (row.UnitPrice < -sales_tolerance)
        raise_error(QStringLiteral("错误:出货单价不能小于 0 !"));
    if (row.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:数量单位或库存单位不能为空 !"));
}

double sale_append_imported_line(TdbOClientDataset &lines, const QString &keyNo, int iseq, const TSelSoRow &row)
{
    // An imported line has no rebate, and its quantity is already in the stock unit. That is why
    // UNITQTY and QTY both take SendQty and UNITNO repeats WHUNITNO below.
    const double amount = sales_line_amount(row.SendQty, row.UnitPrice, 0);
    lines.Append();
    // Fields are set on the appended row and posted together. If any step throws, the row is
    // cancelled and the error goes on to the caller.
    try {
        set_field(lines, "ISEQ", iseq);
        set_field(lines, "KEYNO", keyNo);
        set_field(lines, "WHHKEYNO", row.WhhKeyNo);
        set_field(lines, "YWUSER", row.YwUser);
        set_field(lines, "UNITQTY", row.SendQty);
        set_field(lines, "QTY", row.SendQty);
        set_field(lines, "UNITPRICE", row.UnitPrice);
        set_field(lines, "HUIKOUAMT", 0.0);
        set_field(lines, "SOVTXNO", row.SoVtxNo);
        set_field(lines, "SOSOURCENO", row.SoSourceNo);
        set_field(lines, "ITEMNO", row.ItemNo);
        set_field(lines, "ITEMCNAME", row.ItemCName);
        set_field(lines, "GUIGE", row.Guige);
        set_field(lines, "WHUNITNO", row.WhUnitNo);
        set_field(lines, "UNITNO", row.WhUnitNo);
        set_field(lines, "UNITNAME", row.UnitCName);
        set_field(lines, "WHVNO", row.WhVno);
        set_field(lines, "WHCNAME", row.WhCName);
        set_field(lines, "HETONGNO", row.HetongNo);
        set_field(lines, "REMARK", QString());
        set_field(lines, "AMOUNT", amount);
        lines.Post();
    } catch (...) {
        // A line that did not go into the cache is not left half-filled in the delivery.
        lines.Cancel();
        throw;
    }
    // The line's amount is returned to the caller.
    return amount;
}
