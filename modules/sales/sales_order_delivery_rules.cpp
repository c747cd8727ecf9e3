/*
 * Holds the sales-order and delivery rules as plain functions over values and callbacks, with no
 * widgets. Line checks run in a fixed order, raise at the first failure, and fill Qty and Amount
 * through the unit factor. Header, delete and stock checks only raise. The SQL builders return
 * statement text, with typed values quoted by quoted_str. database_item_known is the one function
 * here that queries the database itself.
 */
#include "modules/sales/sales_order_delivery_rules.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"

namespace {

// The quantity the stock tests name.
const QString kQtyWord = QStringLiteral("出货数量");

// Quantity, unit, conversion and price checks common to order and delivery lines, after their own
// first checks; qtyWord names the typed quantity, priceWord the price.
void check_quantity_and_price(TSalesLineValues &line, const TUnitFactor &factor, const QString &qtyWord,
                              const QString &priceWord, bool againstUsed)
{
    // The checks run in this order, and the clerk sees only the first one that fails.
    if (line.UnitQty < qty_tolerance)
        raise_error(QStringLiteral("错误:") + qtyWord + QStringLiteral("必须大于 0 !"));
    if (line.HuikouAmt < -qty_tolerance)
        raise_error(QStringLiteral("错误:回扣总额不能小于 0 !"));
    if (line.UnitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:") + priceWord + QStringLiteral("不能小于 0 !"));
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:数量单位或库存单位不能为空 !"));
    // Converts the typed quantity into the stock unit. For example, UnitQty 3 with a factor of 12
    // gives Qty 36.0000.
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    if (line.Qty < qty_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + qtyWord + QStringLiteral(")必须大于 0 !"));
    // Only order lines are compared with UseQty. Qty 36 against 40 already delivered gives -4 and
    // is refused.
    if (againstUsed && round_to(4, line.Qty - line.UseQty) < -qty_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(") + qtyWord
                    + QStringLiteral(")不能小于送货数量,可能是单位转换设置不正确 !"));
    // Amount is computed only after Qty has passed its checks. It goes negative when the rebate
    // exceeds quantity times price.
    line.Amount = sales_line_amount(line.Qty, line.UnitPrice, line.HuikouAmt);
    if (line.Amount < -qty_tolerance)
        raise_error(QStringLiteral("错误:金额不能小于 0 !"));
}

} // namespace

double sales_line_amount(double qty, double unitPrice, double rebate)
{
    // Example: qty 10, price 2.5 and rebate 3 give 22.00. A price of 0 returns 0, even when the
    // rebate alone would make the amount negative.
    return unitPrice != 0 ? round_to(2, qty * unitPrice - rebate) : 0.0;
}

void sales_recompute_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    // With a unit missing, Qty and Amount keep their previous values instead of being cleared.
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        return;
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    line.Amount = sales_line_amount(line.Qty, line.UnitPrice, line.HuikouAmt);
}

void so_check_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    // true: an order line may not drop below what has already been delivered from it.
    check_quantity_and_price(line, factor, QStringLiteral("订单数量"), QStringLiteral("单价"), true);
}

void sale_check_line(TSalesLineValues &line, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    if (line.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    // false: a delivery line's returned quantity is not compared here.
    check_quantity_and_price(line, factor, QStringLiteral("出货数量"), QStringLiteral("出货单价"), false);
}

// A UseQty within the tolerance of zero still counts as not delivered.
bool so_line_delivered(double useQty)
{
    return useQty > qty_tolerance;
}

void so_check_line_delete(double useQty)
{
    if (so_line_delivered(useQty))
        raise_error(QStringLiteral("送货数量 >0 ,不能删除 !"));
}

void sale_check_line_delete(double useQty)
{
    // The same threshold as so_line_delivered, with the returns message.
    if (useQty > qty_tolerance)
        raise_error(QStringLiteral("退货数量 >0 ,不能删除 !"));
}

void so_check_header(const QDate &bookDate, const QDate &today, const QString &custId)
{
    // The date is checked first, so a bad date hides a missing customer.
    check_book_date(bookDate, today, QStringLiteral("出货日期"));
    if (custId.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:客户信息不能为空 !"));
}

void sale_check_header(const QDate &bookDate, const QDate &storedDate, const QDate &today,
                       const QString &custId, const std::function<bool(const QDate &)> &monthLocked,
                       double paidAmt, double allAmt)
{
    // The order is: date, customer, both months open, then the paid amount. The lock callback is
    // only reached when the first two pass.
    so_check_header(bookDate, today, custId);
    check_month_open(bookDate, storedDate, monthLocked);
    // The paid amount may exceed the total only by less than the tolerance.
    if (paidAmt - allAmt > qty_tolerance)
        raise_error(QStringLiteral("错误:已收金额不能大于总金额 !"));
}

void sale_check_stock(const QString &key, double quantity, const TStockTally &tally, const TOnHand &onHand)
{
    // For "ALL" the quantity argument is ignored, and each tally entry is tested against its own
    // sum.
    if (key == QLatin1String("ALL"))
        check_tally_stock(tally, kQtyWord, onHand);
    else
        check_stock(key, quantity, kQtyWord, onHand);
}

double sale_proposed_qty(double onHand, double taken)
{
    // Example: 10 on hand with 7.5 taken proposes 2.5. With 10 taken, or any rest within the
    // tolerance, it proposes 0.
    const double rest = onHand - taken;
    return rest > qty_tolerance ? round_to(4, rest) : 0.0;
}

QString sale_item_without_stock_message(const QString &typed,
                                        const std::function<bool(const QString &)> &known)
{
    const QString code = typed.trimmed();
    // known is never asked about an empty code. An empty return means the caller treats the code
    // as unknown.
    if (code.isEmpty() || !known(code))
        return QString();
    return QStringLiteral("错误:物品编号 [ ") + code + QStringLiteral(" ] 没有库存 !");
}

QString sale_item_sql(const QString &itemNo)
{
    return QStringLiteral(" select itemno from QXITEM where status<>'X' and itemno=") + quoted_str(itemNo);
}

bool database_item_known(const QString &itemNo)
{
    // A dataset of its own: the caller may be walking one of the shared query datasets.
    TdbOClientDataset probe;
    // The probe reuses the shared query dataset's completion handler but has its own cursor, so
    // the shared dataset's position is left alone.
    probe.OnDataDone = dm_master1->cds_query->OnDataDone;
    QVariant value;
    return lookup_value(dm_master1->client_connection, &probe, sale_item_sql(itemNo),
                        QStringLiteral("itemno"), value);
}

QString sales_customers_sql()
{
    return QStringLiteral("select c.custid,c.cname from customer c where c.status<>'X' order by c.custid ");
}

QString so_items_sql()
{
    return QStringLiteral(" select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,"
                          "b.custunitprice from QXITEM b where b.status<>'X' order by b.itemno");
}

QString sale_stock_rows_sql()
{
    // %1 is replaced by kWarehouseTypeKey, so only warehouses of that type join. itemnokeyno joins
    // item and stock-row key into one text per row.
    return QStringLiteral(
               " select h.itemno||h.keyno itemnokeyno,h.keyno whhkeyno,h.itemno,b.cname,h.whvno,l.cname "
               "whcname,h.qty,"
               "b.unitvno,b.guige,b.unitcname,b.custunitprice from whh h inner join qxitem b on "
               "h.itemno=b.itemno"
               " inner join qxtypel l on (l.keyno='%1' and l.vno=h.whvno) where h.qty>QTY_TOL() and "
               " b.status<>'X' order by h.itemno,h.whvno")
        .arg(kWarehouseTypeKey);
}

QString sale_deduction_sql(const QString &keyNo, int iseq)
{
    // iseq goes in as a bare number. keyNo is quoted.
    return QStringLiteral(
               " select m.vseq,m.bookdate,m.vendorid,v.cname,m.qty,m.useqty,m.whvno,unitprice from salem m"
               " left join vendor v on m.vendorid=v.vendorid where keyno=")
           + quoted_str(keyNo) + QStringLiteral(" and iseq=") + QString::number(iseq);
}

QString sale_stored_line_sql(const QString &sourceNo)
{
    return QStringLiteral(" select KEYNO from SALEL where SOURCENO=") + quoted_str(sourceNo);
}
