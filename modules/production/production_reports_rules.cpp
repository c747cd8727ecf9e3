/*
 * Builds the SQL text and grid layout of the production report and the issue report. Each
 * statement's fixed part ends in "and", then gets the date range on h.bookdate and one like
 * condition per text filter; the issue statement then adds its type and availability filters. Each
 * grid pairs a title list with a "field:width" list of the same length, so a title and its field
 * match by position.
 */
#include "modules/production/production_reports_rules.h"

#include "dataaccess/routines/sql_builders.h"

namespace {

// The date range, the last day whole, and the five filters.
QString prodin1_conditions(const Prodin1Filter &f)
{
    // The lines and documents statements share these conditions, so prodin1_documents_sql lists a
    // document only when at least one of its material lines passes the l.itemno and l.itemcname
    // filters.
    return report_date_range_sql(QStringLiteral("h.bookdate"), f.FromDate, f.ToDate,
                                 TReportRangeEnd::WholeToDate)
           + report_like_conditions({{QStringLiteral(" and h.vtxno like "), f.VtxNo},
                                     {QStringLiteral(" and h.itemno like "), f.ItemNo},
                                     {QStringLiteral(" and h.itemcname like "), f.ItemName},
                                     {QStringLiteral(" and l.itemno like "), f.ItemNoL},
                                     {QStringLiteral(" and l.itemcname like "), f.ItemNameL}});
}

} // namespace

QString prodin1_lines_sql(const Prodin1Filter &f)
{
    return QStringLiteral(
               " select h.vtxno,h.bookdate,h.itemno,h.itemcname,h.qty,h.useqty,h.whvno,h.unitprice,"
               " h.amount,h.remark, l.itemno itemnol,l.itemcname itemcnamel,l.qty qtyl,l.whvno whvnol,"
               "l.remark remarkl from prodh h inner join prodl l on h.keyno=l.keyno where h.status<>'X'"
               " and")
           + prodin1_conditions(f);
}

QString prodin1_documents_sql(const Prodin1Filter &f)
{
    // distinct runs over header columns only, so a document with three matching material lines
    // yields one row instead of three.
    return QStringLiteral(" select distinct h.vtxno,h.bookdate,h.itemno,h.itemcname,h.qty,h.useqty,h.whvno,"
                          "h.unitprice, h.amount,h.remark from prodh h inner join prodl l on h.keyno=l.keyno"
                          " where h.status<>'X' and")
           + prodin1_conditions(f);
}

QString prodin1_grid_titles(bool amountRight)
{
    // With amountRight the grid has 15 columns, the unit price and amount placed after the
    // product's warehouse; without it, 13. prodin1_grid_fields must keep the same order in both
    // forms.
    return amountRight
               ? QStringLiteral(
                   "生产编号,日期,生产物品,生产物品名称,生产数量,已用数量,生产物品仓库,生产单价,金额,"
                   "用料编号,用料名称,用料数量,用料物品仓库,备注1,备注2")
               : QStringLiteral("生产编号,日期,生产物品,生产物品名称,生产数量,已用数量,生产物品仓库,用料编号,"
                                "用料名称,用料数量,用料物品仓库,备注1,备注2");
}

QString prodin1_grid_fields(bool amountRight)
{
    return amountRight
               ? QStringLiteral("vtxno:80,bookdate,itemno:70,itemcname:100,qty:60,useQty:60,whvno,"
                                "unitprice:70,amount:70,itemnol,itemcnamel:100,qtyl,whvnoL,remark:100,"
                                "remarkl:100")
               : QStringLiteral("vtxno:80,bookdate,itemno:70,itemcname:100,qty:60,useQty:60,whvno,itemnol,"
                                "itemcnamel:100,qtyl,whvnoL,remark:100,remarkl:100");
}

TReportScreenDef prodin1_definition()
{
    TReportScreenDef def;
    def.ReportName = QStringLiteral("生产入库及原料报表");
    def.DateRefused = QStringLiteral("生产日期设置不对!");
    def.QuerySort = QStringList{QStringLiteral("vtxno"), QStringLiteral("bookdate"), QStringLiteral("itemno"),
                                QStringLiteral("itemnoL")};
    def.GridTitles = prodin1_grid_titles(true);
    def.GridFields = prodin1_grid_fields(true);
    def.GridTitlesNoAmount = prodin1_grid_titles(false);
    def.GridFieldsNoAmount = prodin1_grid_fields(false);
    return def;
}

QStringList issueqty_issue_types()
{
    return {QStringLiteral("所有类型"), QStringLiteral("生产领料"), QStringLiteral("生产补料"),
            QStringLiteral("外发领料"), QStringLiteral("外发补料"), QStringLiteral("返工领料"),
            QStringLiteral("其他领料")};
}

QString issueqty_query_sql(const IssueQtyFilter &f)
{
    // chaqty is the line's qty less its useqty, computed per row so the grid can show it and the
    // definition can sort on it.
    QString sql =
        QStringLiteral(" select h.vtxno,h.bookdate,h.remark,h.issuetype,h.VUSER, l.itemno,l.itemcname,l.qty,"
                       "l.useqty,l.qty-l.useqty chaqty, l.guige,l.whunitno,h.whcname,l.unitqty,l.unitno,"
                       "l.unitname, h.whvno,l.remark remarkl from issueh h inner join issuel l on"
                       " h.keyno=l.keyno where h.status<>'X' and")
        + report_date_range_sql(QStringLiteral("h.bookdate"), f.FromDate, f.ToDate,
                                TReportRangeEnd::WholeToDate)
        + report_like_conditions({{QStringLiteral(" and h.vtxno like "), f.VtxNo},
                                  {QStringLiteral(" and l.itemno like "), f.ItemNo},
                                  {QStringLiteral(" and l.itemcname like "), f.ItemName},
                                  {QStringLiteral(" and h.whvno like "), f.DeptVno},
                                  {QStringLiteral(" and h.VUSER like "), f.VUser}});
    // Both the test and the value are trimmed, so a type made only of spaces filters nothing; the
    // match is exact, not like.
    if (!f.IssueType.trimmed().isEmpty())
        sql += QStringLiteral(" and h.issuetype=") + quoted_str(f.IssueType.trimmed());
    // QTY_TOL() is evaluated by the database; with OnlyAvailable, the default, a line whose
    // remaining quantity is not above that tolerance is left out.
    if (f.OnlyAvailable)
        sql += QStringLiteral(" and l.qty-l.useqty>QTY_TOL()");
    return sql;
}

QString issueqty_grid_titles()
{
    // 18 titles, paired by position with the 18 entries of issueqty_grid_fields, whose order
    // differs from the statement's select list.
    return QStringLiteral(
        "编号,日期,物品编号,物品名称,规格,领料数量,单位编号,单位名称,已用数量,可用数量,库存单位,"
        "转换数量,领料部门,部门名称,领料类型,领料人,备注1,备注2");
}

QString issueqty_grid_fields()
{
    return QStringLiteral("vtxno:80,bookdate,itemno:70,itemcname:100,guige:60,unitqty,unitno:70,unitname:70,"
                          "useqty:80,chaqty:80,whunitno:70,qty:80,whvno:70,whcname:70,issuetype:70,VUSER:70,"
                          "remark:100,remarkl:100");
}

TReportScreenDef issueqty_definition()
{
    TReportScreenDef def;
    def.ReportName = QStringLiteral("生产库存查询");
    def.DateRefused = QStringLiteral("领料日期设置不对!");
    def.QuerySort =
        QStringList{QStringLiteral("bookdate"), QStringLiteral("itemno"), QStringLiteral("chaqty")};
    def.GridTitles = issueqty_grid_titles();
    def.GridFields = issueqty_grid_fields();
    return def;
}
