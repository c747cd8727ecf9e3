/*
 * Serves the order picker of a delivery: the statement, sort, titles and columns for a customer's
 * open sales-order lines. It also holds the checks a ticked row passes, the test of whether it
 * goes over, the checks again on import, and the append that turns it into a delivery line. The
 * titles and the grid fields pair by position, 17 each, and every grid field is a column of the
 * statement's select. Quantities are compared within qty_tolerance, never exactly.
 */
#include "modules/sales/open_so_lines_rules.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"
#include "modules/sales/sales_order_delivery_rules.h"

QString sale_open_so_lines_sql(const QString &custId)
{
    // custId goes through quoted_str into the sp_selso call. osendqty starts as a copy of
    // oenableqty, so each row proposes sending all that can be delivered.
    return QStringLiteral(" select ovtxno,obookdate,oitemno,oitemcname,oguige,oqty,ouseqty,oqtycha,owhhqty,"
                          "oenableqty,oenableqty osendqty, owhunitno,ounitcname,ounitprice,owhvno,owhcname,"
                          "ohetongno,ososourceno,oywuser,owhhkeyno from sp_selso(")
           + quoted_str(custId) + QStringLiteral(")");
}

QString sale_open_so_lines_sort()
{
    return QStringLiteral("obookdate;ovtxno;oitemno");
}

QString sale_open_so_lines_grid_titles()
{
    // Each title captions the field at the same position in sale_open_so_lines_grid_fields, so an
    // added column needs an entry in both lists.
    return QStringLiteral(
        "订单编号,物品编号,物品名称,规格,订单数量,未送数量,库存数量,可送数量,本次送货数量,数量单位,"
        "单位名称,仓库编号,仓库名称,合同编号,业务员,订单日期,来源编号");
}

QString sale_open_so_lines_grid_fields()
{
    // An order number (12 characters) needs 110 pixels to show whole.
    return QStringLiteral("ovtxno:110,oitemno:80,oitemcname:100,oguige:60,oqty,oqtycha,owhhqty,oenableqty,"
                          "osendqty:120,owhunitno:70,ounitcname:70,owhvno:80,owhcname:80,ohetongno:70,"
                          "oywuser:60,obookdate:80,ososourceno:80");
}

void selso_check_tick(double sendQty, double enableQty, double onHand)
{
    // A send quantity of 0 or below, or one only within tolerance of 0, is refused, and the
    // message names the stock on hand.
    if (sendQty <= qty_tolerance)
        raise_error(QStringLiteral("错误:本次送货数量必须大于 0 !(库存数量 = ") + format_qty(onHand)
                    + QStringLiteral(")"));
    // Sending 5 against 4.5 deliverable gives 4.5 - 5 = -0.5, past -qty_tolerance, so it is
    // refused. Sending exactly 4.5 gives 0 and passes.
    if (enableQty - sendQty <= -qty_tolerance)
        raise_error(QStringLiteral("错误:本次送货数量不能大于可送数量 !"));
}

bool selso_row_importable(const TSelSoRow &row)
{
    // Matches selso_check_tick as a silent test: SendQty equal to EnableQty passes because the
    // bound is EnableQty plus tolerance. A blank or all-space item code keeps the row out.
    return row.SendQty > qty_tolerance && row.SendQty < row.EnableQty + qty_tolerance
           && !row.ItemNo.trimmed().isEmpty();
}

void sale_check_import_row(const TSelSoRow &row)
{
    if (row.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    if (row.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    if (row.SendQty < qty_tolerance)
        raise_error(QStringLiteral("错误:出货数量必须大于 0 !"));
    // A negative price is refused only past tolerance, so a rounding residue just below 0 still
    // passes.
    if (row.UnitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:出货单价不能小于 0 !"));
    if (row.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:数量单位或库存单位不能为空 !"));
}

double sale_append_imported_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                                 const TSelSoRow &row)
{
    // The rebate given is 0, the same as the HUIKOUAMT written into the line below.
    const double amount = sales_line_amount(row.SendQty, row.UnitPrice, 0);
    // UNITQTY and QTY both take SendQty, and UNITNO and WHUNITNO both take WhUnitNo. The imported
    // line is therefore already in the stock unit, with the same quantity in both fields.
    append_record(lines, {{"ISEQ", iseq},
                          {"KEYNO", keyNo},
                          {"WHHKEYNO", row.WhhKeyNo},
                          {"YWUSER", row.YwUser},
                          {"UNITQTY", row.SendQty},
                          {"QTY", row.SendQty},
                          {"UNITPRICE", row.UnitPrice},
                          {"HUIKOUAMT", 0.0},
                          {"SOVTXNO", row.SoVtxNo},
                          {"SOSOURCENO", row.SoSourceNo},
                          {"ITEMNO", row.ItemNo},
                          {"ITEMCNAME", row.ItemCName},
                          {"GUIGE", row.Guige},
                          {"WHUNITNO", row.WhUnitNo},
                          {"UNITNO", row.WhUnitNo},
                          {"UNITNAME", row.UnitCName},
                          {"WHVNO", row.WhVno},
                          {"WHCNAME", row.WhCName},
                          {"HETONGNO", row.HetongNo},
                          {"REMARK", QString()},
                          {"AMOUNT", amount}});
    return amount;
}
