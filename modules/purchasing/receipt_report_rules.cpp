/*
 * Builds the goods-receipt report's query and grid layout from a filter, with no window involved.
 * stockin1_query_sql turns a Stockin1Filter into one select over receipt headers and lines. The
 * grid title and field functions give the matching columns, with or without price and amount.
 * stockin1_definition packs the name, date message, sorts and both grid variants into the
 * definition the report screen starts from.
 */
#include "modules/purchasing/receipt_report_rules.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/routines/sql_builders.h"

QString stockin1_query_sql(const Stockin1Filter &f, const QDate &today)
{
    // Each receipt line is joined to its header and, through kUnitTypeKey, to the code-table row
    // that names its stock unit (whunitname). Headers with status 'X' are left out. chaqty is the
    // open quantity, qty minus useqty.
    QString sql =
        QStringLiteral(
            " select h.vtxno,h.bookdate,h.remark,h.vendorid,h.vendorcname, "
            "l.itemno,l.itemcname,l.qty,l.useqty,"
            "l.qty-l.useqty chaqty,l.unitprice, l.amount,l.whvno,l.remark remarkl,l.pici, l.guige,l.whcname,"
            "l.unitqty,l.unitno,l.unitname,l.proddate,l.enddate,l.buyuser,l.whunitno, l.iseq,t.cname "
            "whunitname "
            "from stockinh h inner join stockinl l on h.keyno=l.keyno inner join qxtypel t on "
            "(t.keyno='%1' and t.vno=l.whunitno) where h.status<>'X' and")
            .arg(kUnitTypeKey);
    // The date range bounds the header's book date. Each text filter is matched with like against
    // the header or line column it is paired with here.
    sql += report_date_range_sql(QStringLiteral("h.bookdate"), f.FromDate, f.ToDate,
                                 TReportRangeEnd::ToDateMidnight)
           + report_like_conditions({{QStringLiteral(" and h.vtxno like "), f.VtxNo},
                                     {QStringLiteral(" and l.itemno like "), f.ItemNo},
                                     {QStringLiteral(" and l.itemcname like "), f.ItemName},
                                     {QStringLiteral(" and h.vendorid like "), f.VendorID},
                                     {QStringLiteral(" and h.vendorcname like "), f.VendorName},
                                     {QStringLiteral(" and l.whvno like "), f.WhVNo},
                                     {QStringLiteral(" and l.PICI like "), f.Pici},
                                     {QStringLiteral(" and l.BUYUSER like "), f.BuyUser}});
    // Example: with ExpiryDays 7 on the 10th, only lines ending at or before midnight starting the
    // 17th are kept, and only those whose open quantity is above QTY_TOL().
    if (f.OnlyExpiring)
        sql += QStringLiteral(" and l.enddate <=")
               + quoted_date_time(QDateTime(today.addDays(f.ExpiryDays), QTime(0, 0)))
               + QStringLiteral(" and l.qty-l.useqty>QTY_TOL()");
    return sql;
}

QString stockin1_grid_titles(bool amountRight)
{
    // Titles and fields pair by position, so a column added to one string must go at the same
    // place in the other. The amount variant adds 单价 and 金额 before the two remark columns.
    return amountRight ? QStringLiteral(
               "进货编号,序号,日期,物品编号,物品名称,规格,供应商编号,供应商名称,进货数量,数量单位,单位名称,"
               "仓库编号,仓库名称,批次,生产日期,有效期至,采购人,已用数量,可用数量,单价,金额,备注1,备注,"
               "库存单位名称")
                       : QStringLiteral("进货编号,序号,日期,物品编号,物品名称,规格,供应商编号,供应商名称,"
                                        "进货数量,数量单位,单位名称,"
                                        "仓库编号,仓库名称,批次,生产日期,有效期至,采购人,已用数量,可用数量,"
                                        "备注1,备注,库存单位名称");
}

QString stockin1_grid_fields(bool amountRight)
{
    // Each entry is a field name, optionally followed by a colon and the column width. Note that
    // remark sits under 备注1 and remarkl under 备注.
    return amountRight ? QStringLiteral(
               "vtxno:80,iseq:60,bookdate:70,itemno:70,itemcname:100,guige:60,vendorid:80,"
               "VENDORCNAME:100,unitqty:60,unitno:60,unitname:60,whvno:60,whcname:60,pici:60,"
               "proddate:80,enddate:80,buyuser:60,useQty:90,chaqty:60,unitprice:70,amount:70,"
               "remark:100,remarkl:100,whunitname:100")
                       : QStringLiteral(
                           "vtxno:80,iseq:60,bookdate:70,itemno:70,itemcname:100,guige:60,vendorid:80,"
                           "VENDORCNAME:100,unitqty:60,unitno:60,unitname:60,whvno:60,whcname:60,pici:60,"
                           "proddate:80,enddate:80,buyuser,useQty:60,chaqty:60,remark:100,remarkl:100,"
                           "whunitname:100");
}

TReportScreenDef stockin1_definition()
{
    TReportScreenDef def;
    def.ReportName = QStringLiteral("采购进货报表");
    def.DateRefused = QStringLiteral("进货日期设置不对!");
    def.QuerySort = QStringList{QStringLiteral("vtxno"), QStringLiteral("iseq"), QStringLiteral("bookdate"),
                                QStringLiteral("itemno"), QStringLiteral("vendorid")};
    def.ListSort = QStringList{QStringLiteral("vtxno"), QStringLiteral("itemno")};
    // The full grid comes from the amount variant, and the NoAmount pair from the variant without
    // the price and amount columns.
    def.GridTitles = stockin1_grid_titles(true);
    def.GridFields = stockin1_grid_fields(true);
    def.GridTitlesNoAmount = stockin1_grid_titles(false);
    def.GridFieldsNoAmount = stockin1_grid_fields(false);
    return def;
}
