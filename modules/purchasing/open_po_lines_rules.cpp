/*
 * Lists the purchase-order lines a receipt can still take over, checks a picked row and appends it
 * as a receipt line. The statement, its sort and its grid lists name the same columns, and
 * stockin_vendor_condition narrows the statement to one vendor. A picked row passes
 * stockin_check_import_row before stockin_append_imported_line turns it into a line.
 */
#include "modules/purchasing/open_po_lines_rules.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"
#include "modules/purchasing/goods_receipt_rules.h"

#include <QDateTime>

QString stockin_open_po_lines_sql()
{
    // Keeps only lines with more than QTY_TOL() still undelivered, on orders and items whose
    // status is not 'X', and whose stock unit is a code of the unit type kUnitTypeKey; the inner
    // joins drop any other line.
    return QStringLiteral(
               " select h.bookdate,h.vtxno,l.itemno,l.itemcname,l.guige,l.qty,l.useqty, l.qty-l.useqty "
               "chaqty,"
               "l.whunitno,l.pici,l.buyuser,l.sourceno,l.unitprice, i.unitcname,i.whvno,i.whcname from poh h"
               " inner join pol l on h.keyno=l.keyno inner join qxitem i on i.itemno=l.itemno inner join "
               "qxtypel tl"
               " on l.whunitno=tl.vno and tl.keyno=")
           + quoted_str(kUnitTypeKey)
           + QStringLiteral("  where h.status<>'X' and i.status<>'X' and l.qty-l.useqty>QTY_TOL() ");
}

QString stockin_open_po_lines_sort()
{
    return QStringLiteral("bookdate;vtxno;itemno");
}

QString stockin_open_po_lines_grid_titles()
{
    return QStringLiteral("订单编号,物品编号,物品名称,规格,订单数量,已送数量,未送数量,数量单位,单位名称,"
                          "仓库编号,仓库名称,批次,采购人,订单日期,来源编号");
}

QString stockin_open_po_lines_grid_fields()
{
    return QStringLiteral("vtxno:80,itemno:80,itemcname:100,guige:60,qty,useqty,chaqty,whunitno:70,"
                          "unitcname:70,whvno:80,whcname:80,pici:80,buyuser:80,bookdate:80,sourceno:80");
}

QString stockin_vendor_condition(const QString &vendorId)
{
    // No leading space: it relies on the statement above ending with a space.
    return QStringLiteral("and h.vendorid=") + quoted_str(vendorId);
}

void stockin_check_import_row(const TStockinImportRow &row)
{
    if (row.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    if (row.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
    // The open quantity must reach the tolerance, so a row with only a trace left is refused; a
    // price may fall below zero only within that tolerance.
    if (row.OpenQty < qty_tolerance)
        raise_error(QStringLiteral("错误:进货数量必须大于 0 !"));
    if (row.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:进货单位或库存单位不能为空 !"));
    if (row.UnitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:进货单价不能小于 0 !"));
}

double stockin_append_imported_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                                    const TStockinImportRow &row, const QDate &today, const QString &lineKey)
{
    // Computed from the open quantity before the record is written, so the returned value equals
    // the AMOUNT stored.
    const double amount = stockin_line_amount(row.OpenQty, row.UnitPrice);
    // Entered and stock-unit quantities are both OpenQty and both units are WhUnitNo, so the line
    // needs no conversion; its PRODDATE and ENDDATE match what a typed receipt line starts with.
    append_record(lines, {{"ISEQ", iseq},
                          {"KEYNO", keyNo},
                          {"PICI", row.Pici},
                          {"BUYUSER", row.BuyUser},
                          {"PRODDATE", QDateTime(today, QTime(0, 0))},
                          {"ENDDATE", QDateTime(today.addDays(3650), QTime(0, 0))},
                          {"ITEMNO", row.ItemNo},
                          {"ITEMCNAME", row.ItemCName},
                          {"GUIGE", row.Guige},
                          {"UNITQTY", row.OpenQty},
                          {"QTY", row.OpenQty},
                          {"UNITPRICE", row.UnitPrice},
                          {"WHUNITNO", row.WhUnitNo},
                          {"UNITNO", row.WhUnitNo},
                          {"UNITNAME", row.UnitCName},
                          {"WHVNO", row.WhVno},
                          {"WHCNAME", row.WhCName},
                          {"POVTXNO", row.PoVtxNo},
                          {"POSOURCENO", row.SourceNo},
                          {"REMARK", QString()},
                          {"AMOUNT", amount},
                          {"WHLKEYNO", lineKey},
                          {"SOURCENO", lineKey}});
    return amount;
}
