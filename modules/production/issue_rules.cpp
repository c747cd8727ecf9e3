/*
 * Rules, SQL texts and document definitions for the material issue. They cover the issue types and
 * which of them permit a kit or a line equal to the product. They also cover the checks on the
 * header, lines, deletions and stock, the bill-of-materials kit query and how its rows are parsed.
 * issue_document builds the tables and the session callbacks: new header values, line allowed,
 * line check, delete check and header check. Between these callbacks the stock totals travel as
 * two string lists in the session's Values, read whole and written whole each time.
 * issue_screen_document copies the definition and adds captions, lookups and the deduction page.
 */
#include "modules/production/issue_rules.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"
#include "modules/lines/stored_line_rules.h"
#include "modules/production/product_rules.h"
#include "modules/production/production_document_rules.h"

namespace {

// The quantity the stock tests name.
const QString kQtyWord = QStringLiteral("领料数量");
// Keys and quantities are kept under separate entries and always read and written together by
// issue_stock_totals and set_issue_stock_totals.
const QString kStockKeys = QStringLiteral("StockKeys");
const QString kStockQtys = QStringLiteral("StockQtys");
// The only type under which a line's item may equal the product.
const QString kRework = QStringLiteral("返工领料");

// "###0.####", always with a decimal point: totals and the quantities sent to the server.
QString plain_qty(double value)
{
    return format_float(QStringLiteral("###0.####"), value);
}

} // namespace

QStringList issue_types()
{
    // The first entry is the default type of a new header (NewHeaderValues).
    return {QStringLiteral("生产领料"),
            QStringLiteral("生产补料"),
            QStringLiteral("外发领料"),
            QStringLiteral("外发补料"),
            kRework,
            QStringLiteral("其他领料")};
}

bool issue_type_allows_product(const QString &issueType)
{
    // Compared after trimming, so surrounding spaces do not matter.
    return issueType.trimmed() == kRework;
}

bool issue_type_allows_kit(const QString &issueType)
{
    const QString type = issueType.trimmed();
    // Only these two types may be filled from the bill of materials.
    return type == QStringLiteral("生产领料") || type == QStringLiteral("外发领料");
}

void issue_check_header_filled(const QString &productNo, const QString &deptNo, const QString &issueType)
{
    // Checked in this order, and the first empty value raises with its caption; e.g. a blank
    // department is reported even when the type is blank too.
    for (const auto &[value, caption] :
         {std::pair{productNo, QStringLiteral("生产物品")}, std::pair{deptNo, QStringLiteral("领料部门")},
          std::pair{issueType, QStringLiteral("领料类型")}})
        if (value.trimmed().isEmpty())
            raise_error(QStringLiteral("错误:") + caption + QStringLiteral("不能为空 !"));
}

void issue_check_line(TIssueLineValues &line, const TUnitFactor &factor)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    // Compared trimmed and case-insensitively, so "ab01" and "AB01" count as the same item.
    if (line.ItemNo.trimmed().compare(line.ProductNo.trimmed(), Qt::CaseInsensitive) == 0
        && !issue_type_allows_product(line.IssueType))
        raise_error(QStringLiteral("错误:物品信息不能和生产物品相同,只有 返工领料 才能相同 !"));
    if (line.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:领料仓库不能为空 !"));
    // Zero and negative quantities fall below the tolerance and are refused.
    if (line.UnitQty < qty_tolerance)
        raise_error(QStringLiteral("错误:领料数量必须大于 0 !"));
    if (line.UnitNo.trimmed().isEmpty() || line.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:数量单位或库存单位不能为空 !"));
    // Qty is set before its own test, so a caller that catches the error can still read the
    // converted value; e.g. 2 × 0.00001 = 0.00002 rounds to 0.0000 and fails the next test.
    line.Qty = round_to(4, line.UnitQty * factor(line.UnitNo, line.WhUnitNo));
    if (line.Qty < qty_tolerance)
        raise_error(QStringLiteral("错误:转换成库存单位的数量(领料数量)必须大于 0 !"));
}

void issue_check_line_delete(double useQty)
{
    // Strictly above the tolerance: a used quantity at or below it still allows the deletion.
    if (useQty > qty_tolerance)
        raise_error(QStringLiteral("错误:领料物品的已用数量大于0,不能删除领料信息!"));
}

// --- stock ---

void issue_add_checked(TStockTally &tally, const QString &key, double qty, const TOnHand &onHand)
{
    // The sum including this quantity is tested before adding, so a refused line leaves the tally
    // unchanged; e.g. 5 already counted plus 3 is tested as 8 against on-hand.
    check_stock(key, tally.Sum(key) + qty, kQtyWord, onHand);
    tally.Add(key, qty);
}

void issue_check_stock(const TStockTally &tally, const TOnHand &onHand)
{
    // The save-time test of every total at once.
    check_tally_stock(tally, kQtyWord, onHand);
}

void issue_check_header(const QDate &bookDate, const QDate &today, const QString &productNo,
                        const QString &deptNo, const QString &issueType, const QDate &storedDate,
                        const std::function<bool(const QDate &)> &monthLocked)
{
    // The date is tested first, then the required fields, then the month lock.
    check_book_date(bookDate, today, QStringLiteral("领料日期"));
    issue_check_header_filled(productNo, deptNo, issueType);
    // Stock leaves the warehouse on the issue's date: no save may put an issue into a closed month, nor
    // take a stored one out of it by changing its date.
    check_month_open(bookDate, storedDate, monthLocked);
}

// --- kit ---

void issue_check_kit_allowed(const QString &deptNo, const QString &issueType, const QString &productNo,
                             double productQty, bool haveLines)
{
    // Checked in this order; the first failure raises.
    if (deptNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:领料部门不能为空 !"));
    if (!issue_type_allows_kit(issueType))
        raise_error(QStringLiteral("错误:只有领料类型为 生产领料 和 外发领料 才能用BOM成套领料 !"));
    if (productNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:生产物品不能为空 !"));
    if (productQty < qty_tolerance)
        raise_error(QStringLiteral("错误:数量必须大于0才能使用该功能!"));
    // A kit only goes into an empty line list, which is why FillKit may clear the totals on a
    // shortage.
    if (haveLines)
        raise_error(QStringLiteral("错误:表格中已存在领料数据,不能用BOM表批量领料 !"));
}

QString issue_kit_sql(const QString &productNo, double productQty)
{
    // The product code is quoted and the quantity formatted by plain_qty.
    return QStringLiteral(
               " select ohaveerror,oitemno,ocname,oguige,oneedqty,oissueqty,owhvno,osourceno,ounitvno,"
               "ounitcname,owhcname from SP_ISSUEBOM(")
           + quoted_str(productNo) + QLatin1Char(',') + plain_qty(productQty) + QLatin1Char(')');
}

QList<TIssueKitRow> issue_kit_rows(const TdbOClientDataset &answer)
{
    QList<TIssueKitRow> rows;
    // An inactive answer gives no rows, which FillKit reports as a product without a bill.
    if (!answer.Active())
        return rows;
    // A missing column reads as empty text or 0 instead of failing.
    auto text = [&answer](int row, const char *name) {
        const TDataField *f = answer.FindField(QString::fromLatin1(name));
        return f ? answer.FieldValue(row, f->Index()).toString().trimmed() : QString();
    };
    auto number = [&answer](int row, const char *name) {
        const TDataField *f = answer.FindField(QString::fromLatin1(name));
        return f ? answer.FieldValue(row, f->Index()).toDouble() : 0.0;
    };
    for (int row = 0; row < answer.RowCount(); ++row) {
        TIssueKitRow r;
        // Only "Y", in either case, marks a shortage row.
        r.HaveError = text(row, "ohaveerror").compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        r.ItemNo = text(row, "oitemno");
        r.CName = text(row, "ocname");
        r.Guige = text(row, "oguige");
        r.NeedQty = number(row, "oneedqty");
        r.IssueQty = number(row, "oissueqty");
        r.WhVno = text(row, "owhvno");
        r.WhhKeyNo = text(row, "osourceno");
        r.UnitNo = text(row, "ounitvno");
        r.UnitName = text(row, "ounitcname");
        r.WhCName = text(row, "owhcname");
        rows << r;
    }
    return rows;
}

QList<TIssueKitRow> issue_kit(const TDocumentSession &s, const QString &productNo, double productQty)
{
    TdbOClientDataset answer;
    answer.OnDataDone = s.Header().OnDataDone;
    run_remote_query(s.Header().Connection(), QStringLiteral("MetaSql"), &answer,
                     issue_kit_sql(productNo, productQty));
    return issue_kit_rows(answer);
}

QString issue_kit_no_bill_message(const QString &productNo)
{
    return QStringLiteral("生产物品 [") + productNo + QStringLiteral("] 在BOM表没数据,请检查 !");
}

QString issue_kit_shortage_message(const TIssueKitRow &row)
{
    return QStringLiteral("物料编号 [") + row.ItemNo + QStringLiteral("] 需求数量(") + format_qty(row.NeedQty)
           + QStringLiteral(") > 领料仓库编号 [") + row.WhVno + QStringLiteral("] 中的库存数量(")
           + format_qty(row.IssueQty) + QStringLiteral("),请调整库存后再做BOM批量领料 !");
}

const TIssueKitRow *issue_kit_first_shortage(const QList<TIssueKitRow> &rows)
{
    // Returns the first flagged row in the server's order, or null when every component is
    // covered.
    for (const TIssueKitRow &row : rows)
        if (row.HaveError)
            return &row;
    return nullptr;
}

void issue_append_kit_line(TdbOClientDataset &lines, const QString &keyNo, int iseq, const TIssueKitRow &row)
{
    // The line's unit and stock unit are set to the same code and both quantities to IssueQty, so
    // a kit line needs no unit conversion.
    append_record(lines, {{"ISEQ", iseq},
                          {"KEYNO", keyNo},
                          {"WHHKEYNO", row.WhhKeyNo},
                          {"ITEMNO", row.ItemNo},
                          {"ITEMCNAME", row.CName},
                          {"GUIGE", row.Guige},
                          {"UNITQTY", row.IssueQty},
                          {"QTY", row.IssueQty},
                          {"UNITNO", row.UnitNo},
                          {"WHVNO", row.WhVno},
                          {"WHUNITNO", row.UnitNo},
                          {"UNITNAME", row.UnitName},
                          {"WHCNAME", row.WhCName},
                          {"REMARK", QString()}});
}

// --- queries ---

QString issue_onhand_list_sql()
{
    // Lists only stock rows whose quantity exceeds QTY_TOL() and whose item status is not 'X',
    // ordered by item and then warehouse.
    return QStringLiteral(" select h.keyno whhkeyno,h.itemno,b.cname,h.whvno,l.cname "
                          "whcname,h.qty,b.unitvno,b.guige,b.unitcname from whh h"
                          " inner join qxitem b on h.itemno=b.itemno inner join qxtypel l on (l.keyno=")
           + quoted_str(kWarehouseTypeKey)
           + QStringLiteral(
               " and l.vno=h.whvno) where h.qty>QTY_TOL() and  b.status<>'X' order by h.itemno,h.whvno");
}

QString issue_saved_line_sql(const QString &sourceNo)
{
    // Finds a saved line by its SOURCENO; line_stored uses this to tell saved lines from new ones.
    return QStringLiteral(" select KEYNO from IssueL where SOURCENO=") + quoted_str(sourceNo);
}

QString issue_deduction_sql(const QString &keyNo, int iseq)
{
    // The deduction rows of one line, selected by document key and line sequence.
    return QStringLiteral(
               " select m.vseq,m.bookdate,m.vendorid,v.cname,m.qty,m.useqty,m.whvno,m.unitprice from issuem m"
               " left join vendor v on m.vendorid=v.vendorid where keyno=")
           + quoted_str(keyNo) + QStringLiteral(" and iseq=") + QString::number(iseq);
}

QString issue_deduction_titles(bool amountRight)
{
    // The titles match issue_deduction_columns item for item; amountRight adds the price to both.
    return QStringLiteral("扣数排号,扣数日期,供应商编号,供应商名称,扣数数量,退料数量,仓库编号")
           + (amountRight ? QStringLiteral(",进货单价") : QString());
}

QString issue_deduction_columns(bool amountRight)
{
    return QStringLiteral("vseq:80,bookdate:90,vendorid:90,cname:150,qty:90,useqty:90,whvno")
           + (amountRight ? QStringLiteral(",unitprice") : QString());
}

QString issue_onhand_message(double qty, const QString &unitNo)
{
    return QStringLiteral("库存总数=") + format_qty(qty) + QLatin1Char(' ') + unitNo + QStringLiteral(" !");
}

// --- the document ---

TStockTally issue_stock_totals(const TDocumentSession &session)
{
    TStockTally totals;
    // Missing entries give empty lists, so a fresh session starts with no totals.
    totals.Keys = session.Values.value(kStockKeys).toStringList();
    totals.Qtys = session.Values.value(kStockQtys).toStringList();
    return totals;
}

void set_issue_stock_totals(TDocumentSession &session, const TStockTally &totals)
{
    // Both lists are overwritten whole, not merged.
    session.Values.insert(kStockKeys, totals.Keys);
    session.Values.insert(kStockQtys, totals.Qtys);
}

const TDocumentDefinition &issue_document()
{
    // Built once, on the first call, and shared by every later caller.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = production_document(QStringLiteral("ISSUE"), QStringLiteral("IS"));
        d.HeaderTable.Dataset = {
            "cds_IssueH", "IssueH",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
            "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;"
            "ITEMNO;ftString;15;ITEMCNAME;ftString;120;GUIGE;ftString;60;QTY;ftFloat;0;"
            "WHVNO;ftString;15;WHCNAME;ftString;60;WHUNITNO;ftString;15;"
            "ISSUETYPE;ftString;20;VUSER;ftString;20",
            "KEYNO;ftString;VTXNO;ftString;"};
        d.LineTable.Dataset = {"cds_IssueL", "IssueL",
                               "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                               "QTY;ftFloat;0;USEQTY;ftFloat;0;WHVNO;ftString;15;REMARK;ftString;120;"
                               "SOURCENO;ftString;15;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
                               "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;"
                               "GUIGE;ftString;60;WHUNITNO;ftString;15;WHCNAME;ftString;60;UNITQTY;ftFloat;0;"
                               "UNITNO;ftString;15;UNITNAME;ftString;60;WHHKEYNO;ftString;15",
                               "KEYNO;ftString;ISEQ;ftInteger;"};
        d.HeaderItemField = QStringLiteral("ITEMNO");
        d.GridTitles = QStringLiteral(
            "序号,物品编号,物品名称,规格,领料数量,数量单位,单位名称,转换数量,已用数量,领料仓库,"
            "备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,UNITQTY,UNITNO:80,UNITNAME:80,QTY,"
                           "USEQTY,WHVNO:60,remark:60,firststaff,firstupdate,laststaff,lastupdate");
        d.NewHeaderValues = [](TDocumentSession &s) {
            for (const char *f : {"ITEMNO", "ITEMCNAME", "GUIGE"})
                s.SetHeader(QString::fromLatin1(f), QString());
            s.SetHeader(QStringLiteral("QTY"), 0.0);
            // A new header starts with this department code and its name.
            s.SetHeader(QStringLiteral("WHVNO"), QStringLiteral("999"));
            s.SetHeader(QStringLiteral("WHCNAME"), QStringLiteral("生产线"));
            // The first issue type is the default.
            s.SetHeader(QStringLiteral("ISSUETYPE"), issue_types().first());
        };
        d.CheckLineAllowed = [](TDocumentSession &s) {
            // The header must be filled before any line can be added.
            issue_check_header_filled(s.HeaderTrimmed(QStringLiteral("ITEMNO")),
                                      s.HeaderTrimmed(QStringLiteral("WHVNO")),
                                      s.HeaderTrimmed(QStringLiteral("ISSUETYPE")));
        };
        d.CheckLine = [](TDocumentSession &s) {
            TIssueLineValues line;
            line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
            line.ProductNo = s.HeaderTrimmed(QStringLiteral("ITEMNO"));
            line.IssueType = s.HeaderTrimmed(QStringLiteral("ISSUETYPE"));
            line.WhVno = s.LineTrimmed(QStringLiteral("WHVNO"));
            line.UnitQty = s.LineFloat(QStringLiteral("UNITQTY"));
            line.UnitNo = s.LineTrimmed(QStringLiteral("UNITNO"));
            line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
            // On a refused line, a nonzero converted QTY is written so the stock-unit quantity is
            // shown, and the error is rethrown.
            try {
                issue_check_line(line, conversion_factor);
            } catch (...) {
                if (line.Qty != 0)
                    s.SetLine(QStringLiteral("QTY"), line.Qty);
                throw;
            }
            // The old value is read before SetLine overwrites the field; an edited line is tested
            // against it.
            const double qtyWhenEditBegan =
                s.Lines().FieldByName(QStringLiteral("QTY"))->oldValue().toDouble();
            s.SetLine(QStringLiteral("QTY"), line.Qty);
            // A new line is tested against on-hand and added to the totals only if it passes. An
            // edited line only goes through check_edited_qty. Other modes skip the stock step.
            if (s.LineMode() == TDocumentSession::lmNew) {
                TStockTally totals = issue_stock_totals(s);
                issue_add_checked(totals, TStockTally::Key(line.ItemNo, line.WhVno), line.Qty,
                                  database_on_hand);
                set_issue_stock_totals(s, totals);
            } else if (s.LineMode() == TDocumentSession::lmEdit) {
                check_edited_qty(line.Qty, qtyWhenEditBegan);
            }
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            // The used-quantity test runs first, so a refused deletion leaves the totals
            // untouched.
            issue_check_line_delete(s.LineFloat(QStringLiteral("USEQTY")));
            // Only a line added since the screen opened is in the totals.
            if (line_stored(s, issue_saved_line_sql))
                return;
            // The line's quantity is taken off its item-and-warehouse key.
            TStockTally totals = issue_stock_totals(s);
            totals.Remove(TStockTally::Key(s.LineTrimmed(QStringLiteral("ITEMNO")),
                                           s.LineTrimmed(QStringLiteral("WHVNO"))),
                          s.LineFloat(QStringLiteral("QTY")));
            set_issue_stock_totals(s, totals);
        };
        d.CheckHeader = [](TDocumentSession &s) {
            // The stored date lets the month check catch a saved issue being moved out of a closed
            // month.
            const QDate stored = s.StoredHeader(QStringLiteral("BOOKDATE")).toDate();
            issue_check_header(s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
                               QDate::currentDate(), s.HeaderTrimmed(QStringLiteral("ITEMNO")),
                               s.HeaderTrimmed(QStringLiteral("WHVNO")),
                               s.HeaderTrimmed(QStringLiteral("ISSUETYPE")), stored,
                               [](const QDate &d) { return is_month_locked(d); });
            // At save the totals are tested again against the on-hand figure of each key.
            const TStockTally totals = issue_stock_totals(s);
            issue_check_stock(totals, tally_on_hand(totals));
        };
        return d;
    }();
    return d;
}

const TDocumentDefinition &issue_screen_document()
{
    static const TDocumentDefinition d = [] {
        // A copy, so issue_document itself stays without the screen's captions, lookups and
        // deduction page.
        TDocumentDefinition d = issue_document();
        d.NumberCaption = QStringLiteral("领料编号");
        d.SavedMessage = QStringLiteral("保存成功,领料编号是 [ %1 ] !");
        // The product (columns: itemno, cname, unitvno, guige, unitcname) and the department on the header.
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("ITEMNO"), false, QStringLiteral("ITEMNOH"), QStringLiteral("生产物品"),
            QStringLiteral("物品编号"), QStringLiteral("物品名称"), production_item_list_sql());
        // Column indices follow the product list's column order: ITEMCNAME from cname (1), GUIGE
        // from guige (3), WHUNITNO from unitvno (2).
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 3, false},
                         {QStringLiteral("WHUNITNO"), 2, false}};
        TDocumentLookup department =
            basic_code_lookup(QStringLiteral("WHVNO"), false, QStringLiteral("领料部门"), kDepartmentTypeKey,
                              QStringLiteral("部门编号"), QStringLiteral("WHCNAME"));
        // Renamed so the header's department lookup differs from the line warehouse lookup, which
        // uses the same WHVNO field.
        department.Name = QStringLiteral("WHVNOH");
        // The on-hand row of a line (columns: whhkeyno, itemno, cname, whvno, whcname, qty, unitvno, guige,
        // unitcname), narrowed by the item's code or name as well as by its key.
        TDocumentLookup onHand;
        onHand.Field = QStringLiteral("WHHKEYNO");
        onHand.OnLines = true;
        // Named ITEMNO even though it sets WHHKEYNO; the screen's LookupLabel and LookupPicked
        // refer to it by this name.
        onHand.Name = QStringLiteral("ITEMNO");
        onHand.Caption = QStringLiteral("物品信息");
        onHand.Sql = issue_onhand_list_sql();
        onHand.Columns = {{QStringLiteral("WHHKEYNO"), QStringLiteral("编号"), 0},
                          {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                          {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 0},
                          {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                          {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                          {QStringLiteral("UNITCNAME"), QStringLiteral("数量单位"), 0},
                          {QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0},
                          {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                          {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        onHand.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("CNAME")};
        // Indices follow the SQL's column order, not onHand.Columns. For example, UNITQTY is
        // filled from qty (5), the available quantity, and UNITNO and WHUNITNO both come from
        // unitvno (6).
        onHand.Fills = {{QStringLiteral("ITEMNO"), 1, false},   {QStringLiteral("ITEMCNAME"), 2, false},
                        {QStringLiteral("GUIGE"), 7, false},    {QStringLiteral("UNITQTY"), 5, true},
                        {QStringLiteral("UNITNO"), 6, false},   {QStringLiteral("WHVNO"), 3, false},
                        {QStringLiteral("WHUNITNO"), 6, false}, {QStringLiteral("UNITNAME"), 8, false},
                        {QStringLiteral("WHCNAME"), 4, false}};
        // The deduction page shows the rows of issue_deduction_sql; the priced titles and columns
        // add the unit price.
        d.Deduction.Sql = issue_deduction_sql;
        d.Deduction.GridName = QStringLiteral("Grid_ProdM");
        d.Deduction.PageCaption = QStringLiteral("扣数明显");
        d.Deduction.Titles = issue_deduction_titles(false);
        d.Deduction.Columns = issue_deduction_columns(false);
        d.Deduction.PricedTitles = issue_deduction_titles(true);
        d.Deduction.PricedColumns = issue_deduction_columns(true);
        d.Deduction.QtyCaption = QStringLiteral("用料数量");
        d.Deduction.QtyField = QStringLiteral("QTY");
        d.Deduction.SupervisorOnly = true;
        // The on-hand lookup is third; the unit and line warehouse lookups follow it.
        d.Lookups = {product, department, onHand,
                     basic_code_lookup(QStringLiteral("UNITNO"), true, QStringLiteral("数量单位"),
                                       kUnitTypeKey, QStringLiteral("单位编号"), QStringLiteral("UNITNAME")),
                     basic_code_lookup(QStringLiteral("WHVNO"), true, QStringLiteral("领料仓库"),
                                       kWarehouseTypeKey, QStringLiteral("仓库编号"),
                                       QStringLiteral("WHCNAME"))};
        return d;
    }();
    return d;
}
