/*
 * Builds the stock screens' SQL text and grid layouts as plain strings. Values go through
 * quoted_str, and search texts go through like_pattern as "%text%". Each title list pairs by
 * position with its field list, written "name:width" with the width optional. amountRight adds the
 * price and amount columns to the titles and the fields at the same position, so both lists keep
 * the same count.
 */
#include "modules/stock/stock_query_rules.h"

#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"

#include <cmath>

namespace {

// The text is trimmed and wrapped in "%": " ab " gives '%ab%', and an empty text gives '%%'.
QString like_pattern(const QString &text)
{
    return quoted_str(QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
}

} // namespace

QString whquery_sql(const QString &itemNo, const QString &itemName, const QString &whVNo, bool onlyInStock)
{
    return QStringLiteral(
               " select itemno,cname,whvno,whcname,qty,unitvno,unitcname,weight,ename,avgprice,allamt,guige "
               "from SP_WHQUERY(")
           + like_pattern(itemNo) + QLatin1Char(',') + like_pattern(itemName) + QLatin1Char(',')
           + like_pattern(whVNo) + QLatin1Char(',')
           + quoted_str(onlyInStock ? QStringLiteral("N") : QStringLiteral("Y")) + QLatin1Char(')');
}

QString whquery_ledger_sql(const QString &itemNo, const QString &whVNo)
{
    return QStringLiteral(
               " select l.bookdate,l.itemno,l.prefixid,l.vendorcustid,l.qty,l.unitprice,l.whvno,l.sourceno, "
               "l.kssourceno,l.remark,b.cname,v.ocname,l.firstupdate,l.firststaff,l.lastupdate,l.laststaff "
               "from whl l left join qxitem b on l.itemno=b.itemno left join SP_VENDORCUSTOMER('ALL') v "
               "on l.vendorcustid=v.ovendorcustid where l.itemno=")
           + quoted_str(itemNo) + QStringLiteral(" and l.whvno=") + quoted_str(whVNo);
}

QString whquery_layers_sql(const QString &itemNo, const QString &whVNo)
{
    return QStringLiteral(
               " select m.firstupdate,m.bookdate,m.itemno,m.whvno,m.inqty,m.useqty,m.chaqty,m.vendorid,"
               "m.unitprice, b.cname,b.guige,v.cname vendorcname from whm m  left join qxitem b on "
               "m.itemno=b.itemno left join vendor v on v.vendorid=m.vendorid where m.itemno=")
           + quoted_str(itemNo) + QStringLiteral(" and m.whvno=") + quoted_str(whVNo)
           + QStringLiteral(" and m.chaqty>QTY_TOL()");
}

QString whquery_onhand_titles(bool amountRight)
{
    return amountRight ? QStringLiteral(
               "物品编号,物品名称,规格,仓库,仓库名称,库存数量,单位,单位名称,单件重量,英文名称,"
               "库存金额,平均单价")
                       : QStringLiteral(
                           "物品编号,物品名称,规格,仓库,仓库名称,库存数量,单位,单位名称,单件重量,英文名称 ");
}

QString whquery_onhand_fields(bool amountRight)
{
    const QString base = QStringLiteral("itemno:70,cname:100,guige:60,whvno:60,whcname:80,qty:120,unitvno:80,"
                                        "unitcname:80,weight:80,ename:100");
    // The amount and average price columns come last, in the same order as their titles.
    return amountRight ? base + QStringLiteral(",allamt,avgprice") : base;
}

QString whquery_ledger_titles(bool amountRight)
{
    return amountRight
               ? QStringLiteral("进仓日期,参考日期,物品编号,物品名称,厂家编号,厂家名称,数量,备注,单价,前缀,"
                                "仓库编号,来源编号,扣数编号,输入日期,输入人,修改日期,修改人")
               : QStringLiteral("进仓日期,参考日期,物品编号,物品名称,厂家编号,厂家名称,数量,备注,前缀,"
                                "仓库编号,来源编号,扣数编号,输入日期,输入人,修改日期,修改人");
}

QString whquery_ledger_fields(bool amountRight)
{
    return QStringLiteral("LASTUPDATE:120,bookdate:80,itemno:70,cname:100,vendorcustid:70,ocname:100,qty:70,"
                          "remark:100,")
           + (amountRight ? QStringLiteral("unitprice:70,") : QString())
           + QStringLiteral(
               "prefixid:40,whvno,sourceno,kssourceno,FIRSTUPDATE,FIRSTSTAFF,LASTUPDATE,LASTSTAFF");
}

QString whquery_layer_titles(bool amountRight)
{
    return QStringLiteral(
               "入库日期,参考日期,物品编号,物品名称,规格,仓库,入库数量,已用数量,可用数量,厂家,厂家名称")
           + (amountRight ? QStringLiteral(",单价") : QString());
}

QString whquery_layer_fields(bool amountRight)
{
    return amountRight
               ? QStringLiteral("firstupdate:120,bookdate:70,itemno:70,cname:100,guige:60,whvno:60,inqty:100,"
                                "useqty:100,chaqty:100,vendorid:60,vendorcname:80,unitprice")
               : QStringLiteral("firstupdate:120,bookdate:70,itemno:70,cname:100,guige:60,whvno:60,inqty:80,"
                                "useqty:80,chaqty:80,vendorid:60,vendorcname:80");
}

QString whquery_footer_text(double sum)
{
    // The pattern has no grouping and two decimals: 1234.5 gives "1234.50".
    return format_float(QStringLiteral("###0.00"), sum);
}

QString stock_average_price_text(double amount, double qty, const QString &zeroText)
{
    // a quantity that is zero but for the binary error of its sum must not give a huge price
    if (!is_positive_amount(std::abs(qty)))
        return zeroText;
    // Grouped, with two to four decimals: 100 / 3 gives "33.3333", and 10 / 4 gives "2.50".
    return format_float(QStringLiteral("#,##0.00##"), amount / qty);
}

QString whwarning_sql()
{
    return QStringLiteral(
        " select itemno,cname,ename,guige,qty,minqty,maxqty,chaqty,unitvno,unitcname,remark,sortflag "
        "from SP_WHWARNING");
}

QString whwarning_startup_sql()
{
    // the same procedure as the warning screen, so the screen never opens empty nor is missed
    return QStringLiteral(" select first 1 itemno from SP_WHWARNING");
}

QString whdetail_sql(const QDate &from, const QDate &to, const QString &language, const QString &itemNo,
                     const QString &itemName, bool exact)
{
    // Both dates are sent at midnight, with "ALL" as the first argument and the language as the
    // last.
    QString sql =
        QStringLiteral(" select obookdate,oitemno,oitemcname,oguige,oprefixid,ovendorcustid,ovendorcustcname,"
                       "oqty,ounitprice, oremark,owhvno,owhcname,ounitvno,ounitcname from SP_WHDETAIL(")
        + quoted_str(QStringLiteral("ALL")) + QLatin1Char(',')
        + quoted_date_time(QDateTime(from, QTime(0, 0))) + QLatin1Char(',')
        + quoted_date_time(QDateTime(to, QTime(0, 0))) + QLatin1Char(',') + quoted_str(language)
        + QStringLiteral(") where 1=1 ");
    const QString code = itemNo.trimmed(), name = itemName.trimmed();
    // Exact mode compares the trimmed text with "="; otherwise it uses like '%text%'. An empty
    // text adds no filter.
    if (exact) {
        if (!code.isEmpty())
            sql += QStringLiteral(" and oitemno=") + quoted_str(code);
        if (!name.isEmpty())
            sql += QStringLiteral(" and oitemcname=") + quoted_str(name);
    } else {
        if (!code.isEmpty())
            sql += QStringLiteral(" and oitemno like ") + like_pattern(code);
        if (!name.isEmpty())
            sql += QStringLiteral(" and oitemcname like ") + like_pattern(name);
    }
    return sql;
}

QString whdetail_grid_titles(bool amountRight, bool english)
{
    if (english)
        return QStringLiteral(
                   "Date,Item No.,Item Name,Format,Quantity,Unit Name,Description,Warehouse,Vendor/Customer,"
                   "Unit No.,WHS No.,Vendor/Customer ID")
               + (amountRight ? QStringLiteral(",Price") : QString());
    return QStringLiteral("日期,物品编号,物品名称,规格,数量,单位,说明,仓库,厂商,单位编号,仓库编号,厂商编号")
           + (amountRight ? QStringLiteral(",单价") : QString());
}

QString whdetail_grid_fields(bool amountRight)
{
    return amountRight ? QStringLiteral(
               "obookdate:70,oitemno:175,oitemcname:80,oguige:60,oqty,ounitcname:60,oremark:80,"
               "owhcname:70,ovendorcustcname:80,ounitvno:70,owhvno:70,ovendorcustid:70,ounitprice")
                       : QStringLiteral(
                           "obookdate:70,oitemno:175,oitemcname:80,oguige:60,oqty,ounitcname:60,oremark:80,"
                           "owhcname:70,ovendorcustcname:140,ounitvno:70,owhvno:70,ovendorcustid:100");
}

QString inwhmonth_sql(int year, int month, const QString &vendorId, const QString &vendorName)
{
    QDate end;
    // fiscal_month_range returns the start of the business month and fills end.
    const QDate start = fiscal_month_range(year, month, end);
    return QStringLiteral(" select odates,ovendorid,ovendorcname,oin_amt,oout_amt from sp_inwhmonth(")
           + quoted_date(start) + QLatin1Char(',') + quoted_date(end) + QLatin1Char(',')
           + like_pattern(vendorId) + QLatin1Char(',') + like_pattern(vendorName) + QLatin1Char(')');
}

QString inwhmonth_period_text(const QString &period)
{
    const QStringList parts = period.trimmed().split(QLatin1Char('.'));
    bool yearOk = false, monthOk = false;
    const int year = parts.value(0).toInt(&yearOk), month = parts.value(1).toInt(&monthOk);
    // Only "year.month" with one dot, two integers and a month from 1 to 12 gives a period;
    // "abc.5" or a text with no dot gives an empty string.
    if (parts.size() != 2 || !yearOk || !monthOk || month < 1 || month > 12)
        return QString();
    QDate end;
    const QDate start = fiscal_month_range(year, month, end);
    return chinese_date_text(start) + QStringLiteral("至") + chinese_date_text(end);
}

TReportScreenDef whdetail_definition(bool english)
{
    TReportScreenDef def;
    def.ReportName = english ? QStringLiteral("Item In/Out Warehouse Detail Report")
                             : QStringLiteral("物料进出库明细报表");
    def.DateRefused = english ? QStringLiteral("Error: Date had error!") : QStringLiteral("日期设置不对!");
    def.QuerySort =
        QStringList{QStringLiteral("oitemno"), QStringLiteral("obookdate"), QStringLiteral("oprefixid")};
    // Both the amount and the no-amount grid are set so the screen can choose one by the user's
    // amount right.
    def.GridTitles = whdetail_grid_titles(true, english);
    def.GridFields = whdetail_grid_fields(true);
    def.GridTitlesNoAmount = whdetail_grid_titles(false, english);
    def.GridFieldsNoAmount = whdetail_grid_fields(false);
    def.EarliestDays = 9000;
    // Only the English report overrides these two texts; the Chinese one keeps the definition's
    // defaults.
    if (english) {
        def.CountCaption = QStringLiteral("Records=");
        def.FileInUse = QStringLiteral("Error:File (%1) is using,Please input other file name!");
    }
    return def;
}

TReportScreenDef inwhmonth_definition()
{
    TReportScreenDef def;
    def.ReportName = QStringLiteral("入仓按月分类报表");
    def.QuerySort = QStringList{QStringLiteral("odates"), QStringLiteral("ovendorid")};
    def.GridTitles = QStringLiteral("时间,单位代码,单位名称,总进货金额,总零售金额");
    def.GridFields = QStringLiteral("odates:80,ovendorid:80,ovendorcname:200,oin_amt:100,oout_amt:100");
    return def;
}
