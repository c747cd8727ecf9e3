/*
 * Holds the production receipt's rules, none of which use windows: the SQL its lookups, kit fill
 * and quantity probes run, the checks that go through raise_error before a line or the header is
 * accepted, and the two document definitions the screen uses. issueprod_document builds the base
 * definition. Its callbacks read the session's header and lines, call the plain check functions
 * and keep running totals per issue line. issueprod_screen_document copies that definition and
 * adds captions and lookups. The plan maximum travels through the session's Values map:
 * set_plan_maximum stores it and the header check reads it back. The kit path runs issueprod_kit,
 * turns its answer into TIssueProdKitRow values and appends lines with issueprod_append_kit_line.
 */
#include "modules/production/issueprod_rules.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/display_format.h"
#include "modules/lines/item_lines.h"
#include "modules/production/product_rules.h"
#include "modules/production/production_document_rules.h"

namespace {

const QString kPlanMaximum = QStringLiteral("PlanMaximum");
// Captions shared by the messages of several checks, so each refusal names the department and type
// fields the same way.
const QString kDeptCaption = QStringLiteral("入库部门");
const QString kTypeCaption = QStringLiteral("入库类型");

// Shared order of the line checks: product, then department, then the caller's extra test, then
// receipt type. The first failing test raises, so the clerk sees one message at a time in this
// order. An empty between skips the middle step.
void require_product_dept_type(const QString &itemNo, const QString &deptVno, const QString &prodType,
                               const std::function<void()> &between)
{
    if (itemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:入库的物品不能为空,请先输入入库物品 !"));
    if (deptVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:请先输入") + kDeptCaption + QStringLiteral(" !"));
    if (between)
        between();
    if (prodType.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + kTypeCaption + QStringLiteral("不能为空 !"));
}

} // namespace

// The order matters: NewHeaderValues takes the first entry as a new receipt's type, and the last
// two are the types the kit check refuses.
QStringList issueprod_receipt_types()
{
    return {QStringLiteral("生产入库"), QStringLiteral("外发入库"), kReworkReceipt, kOtherReceipt};
}

// Kept in the session's Values map rather than in a header field. The header check applies it only
// when a plan line is linked.
void set_plan_maximum(TDocumentSession &s, double qty)
{
    s.Values.insert(kPlanMaximum, qty);
}

// Reads 0 until set_plan_maximum has stored a value.
double plan_maximum(const TDocumentSession &s)
{
    return s.Values.value(kPlanMaximum).toDouble();
}

QString issueprod_product_list_sql()
{
    // Items with status X are left out. The select order fixes the column indices that the product
    // lookup's Fills use in issueprod_screen_document.
    return QStringLiteral(
        " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname from QXITEM b"
        " where b.status<>'X' order by b.itemno");
}

QString issueprod_department_list_sql()
{
    // Departments come from sp_getqxtype keyed by the department type. The aliases give the lookup
    // the DEPTVNO, CNAME and ENAME columns it names.
    return QStringLiteral(" select ovno as DEPTVNO,ocname cname,oename ename from sp_getqxtype(")
           + quoted_str(kDepartmentTypeKey) + QStringLiteral(",'ALL') order by ovno");
}

QString issueprod_open_issue_qty_sql(const QString &issueSourceNo)
{
    // Returns no row when the line's remaining quantity is within QTY_TOL() or its issue header
    // has status X. Example: qty 10 and useqty 7 give one row of 3.
    return QStringLiteral(" select l.qty-l.useqty as qty from issuel l inner join issueh h on l.keyno=h.keyno"
                          " where h.status<>'X' and l.sourceno=")
           + quoted_str(issueSourceNo) + QStringLiteral(" and l.qty-l.useqty>QTY_TOL()");
}

// Lists each open issue line whose issue header WHVNO equals the department code. The remaining
// quantity is rounded to 4 places and feeds the materials lookup's QTY fill.
QString issueprod_material_list_sql(const QString &deptVno)
{
    // The issue line's key comes first: it is what a material line stores.
    return QStringLiteral(
               " select l.sourceno issuesourceno,b.itemno,b.cname,b.guige,round(l.qty-l.useqty,4) qty,"
               "b.UNITVNO WHUNITNO,h.whvno  from issuel l inner join issueh h on l.keyno=h.keyno"
               " inner join qxitem b on l.itemno=b.itemno where h.status<>'X' and  b.status<>'X' and"
               " h.whvno=")
           + quoted_str(deptVno) + QStringLiteral(" and l.qty-l.useqty>QTY_TOL() order by b.itemno ");
}

QString issueprod_plan_list_sql()
{
    // Open plan lines only. The listed quantity is what is still to finish: 100 planned with 60
    // finished lists 40.
    return QStringLiteral(
        " select ph.vtxno planno,pl.itemno,pl.itemcname,pl.guige,pl.qty-pl.finishqty qty,"
        "pl.whunitno,pl.sourceno from issueplanl pl inner join issueplanh ph on ph.keyno=pl.keyno"
        " where ph.status<>'X' and pl.qty-pl.finishqty>QTY_TOL() order by ph.vtxno");
}

QString issueprod_kit_sql(const QString &productNo, double qty, const QString &deptVno)
{
    // The procedure's output columns are read back by name in issueprod_kit_rows. Example: product
    // P1, qty 12.5 and department D1 call SP_ISSUEPRODBOM with the quoted P1, 12.5 and the quoted
    // D1.
    return QStringLiteral(
               " select ohaveerror,oitemno,ocname,oguige,oneedqty,oissueqty,owhvno,osourceno,ounitvno"
               " from SP_ISSUEPRODBOM(")
           + quoted_str(productNo)
           + QLatin1Char(',')
           // the quantity always with a point, whatever the workstation's language: a comma would split it
           + format_float(QStringLiteral("###0.####"), qty) + QLatin1Char(',') + quoted_str(deptVno)
           + QLatin1Char(')');
}

QString issueprod_saved_line_sql(const QString &sourceNo)
{
    // Finds a saved material line by its own line key. CheckDeleteLine hands this builder to
    // release_deleted_material.
    return QStringLiteral(" select KEYNO from IssueProdL where SOURCENO=") + quoted_str(sourceNo);
}

void issueprod_check_new_line(const QString &itemNo, const QString &deptVno, double useQty,
                              const QString &prodType)
{
    // The used-quantity test sits between the department and type checks. Once any received
    // product is used (USEQTY above the tolerance), no material line may be added.
    require_product_dept_type(itemNo, deptVno, prodType, [useQty] {
        if (useQty > qty_tolerance)
            raise_error(QStringLiteral("错误:入库物品的已用数量大于0,不能新增用料了!"));
    });
}

void issueprod_check_line_allowed(const QString &itemNo, const QString &deptVno, const QString &prodType)
{
    // Same order without the used-quantity test, so a line edit is not refused just because the
    // product has been used.
    require_product_dept_type(itemNo, deptVno, prodType, {});
}

void issueprod_check_line(const TIssueProdLineValues &line)
{
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    // A material equal to the product is refused unless the receipt type is the rework one. Codes
    // are compared trimmed, so trailing spaces do not hide a match.
    if (line.ItemNo.trimmed() == line.ProductNo.trimmed() && line.ProdType.trimmed() != kReworkReceipt)
        raise_error(QStringLiteral("错误:原料物品不能和入库物品相同,只有 返工入库 才能相同 !"));
    // a line of 0 records the material without using any of its issue line
    if (line.Qty < -qty_tolerance)
        raise_error(QStringLiteral("错误:用料数量不能小于 0 !"));
}

// A blank key raises before any comparison. Otherwise qty may pass openQty only within the
// tolerance: with 10 open, 10 passes and 10.5 raises, showing 10.
void issueprod_check_issued_qty(const QString &key, double qty, double openQty)
{
    if (key.trimmed().isEmpty())
        raise_error(QStringLiteral("检查库存数量出错,物品编号不能为空!"));
    if (qty - openQty > qty_tolerance)
        raise_error(QStringLiteral("错误:物品用料数量不能大于可领料数量 ") + format_qty(openQty));
}

// A used quantity above the tolerance blocks deletion; 0 or a rounding residue lets it through.
void issueprod_check_delete_line(double headerUseQty)
{
    if (headerUseQty > qty_tolerance)
        raise_error(QStringLiteral("错误:入库物品的已用数量大于0,不能删除用料信息!"));
}

// The first failing test raises. The kit quantity must reach the tolerance, so 0 is refused here
// although the header accepts a receipt of 0. A grid that already holds lines is refused too, so
// the kit can only fill an empty receipt.
void issueprod_check_kit(const QString &itemNo, double headerUseQty, double qty, int lineCount,
                         const QString &prodType, const QString &deptVno)
{
    if (itemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:入库物品不能为空,请先输入入库物品 !"));
    if (headerUseQty > qty_tolerance)
        raise_error(QStringLiteral("错误:入库物品的已用数量大于0,不能增加用料了!"));
    if (qty < qty_tolerance)
        raise_error(QStringLiteral("错误:入库数量必须大于 0 !"));
    if (lineCount > 0)
        raise_error(QStringLiteral("错误:表格中已存在用料数据,不能用BOM表增加用料 !"));
    if (prodType.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + kTypeCaption + QStringLiteral("不能为空 !"));
    if (prodType.trimmed() == kReworkReceipt)
        raise_error(QStringLiteral("错误:返工入库不能使用此功能 !"));
    if (prodType.trimmed() == kOtherReceipt)
        raise_error(QStringLiteral("错误:其他入库不能使用此功能 !"));
    if (deptVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:请先输入") + kDeptCaption + QStringLiteral(" !"));
}

void issueprod_check_header(const TIssueProdHeaderValues &h, const QDate &today,
                            const std::function<bool(const QDate &)> &monthLocked)
{
    // The book date comes first, checked against today by the shared check_book_date.
    check_book_date(h.BookDate, today, QStringLiteral("入库日期"));
    if (h.UnitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:入库单价不能小于 0 !"));
    if (h.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:入库物品不能为空 !"));
    if (h.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:存放仓库不能为空 !"));
    // a receipt of 0 is stored: the database keeps a layer of 0 for it, raised when the quantity is
    if (h.Qty < -qty_tolerance)
        raise_error(QStringLiteral("错误:入库数量不能小于 0 !"));
    // Qty may not fall below what is already used: UseQty 5 with Qty 4 leaves 1 above the
    // tolerance and raises.
    if (h.UseQty - h.Qty > qty_tolerance)
        raise_error(QStringLiteral("错误:入库数量不能小于已用数量 !"));
    if (h.DeptVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + kDeptCaption + QStringLiteral("不能为空 !"));
    if (h.ProdType.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:") + kTypeCaption + QStringLiteral("不能为空 !"));
    // The plan tests run only when a plan line is linked. CheckHeader clears PLANSOURCENO when
    // PLANNO is blank, so removing the plan number drops these tests.
    if (!h.PlanSourceNo.trimmed().isEmpty()) {
        // Example: with PlanMaximum 40, Qty 45 raises and shows 40; Qty 30 passes.
        if (h.Qty - h.PlanMaximum > qty_tolerance)
            raise_error(QStringLiteral("错误:从计划中选择的数量不能改大,只能改小,最大数量=")
                        + format_float(QStringLiteral("#,##0.00##"), h.PlanMaximum) + QStringLiteral(" !"));
        // A receipt for a plan needs at least one material line.
        if (h.LineCount == 0)
            raise_error(QStringLiteral("错误:有生产计划的入库,物料不能为空,下面的表格中至少要有一条数据 !"));
    }
    // Runs after all field checks. It gets the new and the stored book date plus the lock
    // predicate, so tests can supply their own lock.
    check_month_open(h.BookDate, h.StoredBookDate, monthLocked);
}

QString issueprod_kit_shortage_message(const QString &itemNo, double needQty, const QString &deptVno,
                                       double openQty)
{
    // Builds only the text. The caller decides when a kit row is short.
    return QStringLiteral("原料编号 [") + itemNo + QStringLiteral("] 需求数量(") + format_qty(needQty)
           + QStringLiteral(") > 领料中部门编号 [") + deptVno + QStringLiteral("] 的可用数量(")
           + format_qty(openQty) + QStringLiteral("),请领料后再做入库 !");
}

QList<TIssueProdKitRow> issueprod_kit_rows(const TdbOClientDataset &answer)
{
    QList<TIssueProdKitRow> rows;
    // An inactive dataset gives an empty kit rather than an error.
    if (!answer.Active())
        return rows;
    // Columns are found by name, so their order in the answer does not matter. A missing column
    // yields an empty QVariant, which reads as an empty string or 0.
    auto value = [&answer](int row, const char *name) {
        const TDataField *f = answer.FindField(QString::fromLatin1(name));
        return f ? answer.FieldValue(row, f->Index()) : QVariant();
    };
    // HaveError is true only when OHAVEERROR is exactly Y after trimming. Codes are trimmed, while
    // names and Guige are kept as returned.
    for (int r = 0; r < answer.RowCount(); ++r)
        rows.append({value(r, "OHAVEERROR").toString().trimmed() == QLatin1String("Y"),
                     value(r, "OITEMNO").toString().trimmed(), value(r, "OCNAME").toString(),
                     value(r, "OGUIGE").toString(), value(r, "OWHVNO").toString().trimmed(),
                     value(r, "OSOURCENO").toString().trimmed(), value(r, "OUNITVNO").toString().trimmed(),
                     value(r, "ONEEDQTY").toDouble(), value(r, "OISSUEQTY").toDouble()});
    return rows;
}

QList<TIssueProdKitRow> issueprod_kit(const TDocumentSession &s, const QString &productNo, double qty,
                                      const QString &deptVno)
{
    TdbOClientDataset answer;
    // The probe borrows the header dataset's OnDataDone handler and runs over the header's
    // connection.
    answer.OnDataDone = s.Header().OnDataDone;
    run_remote_query(s.Header().Connection(), QStringLiteral("MetaSql"), &answer,
                     issueprod_kit_sql(productNo, qty, deptVno));
    return issueprod_kit_rows(answer);
}

void issueprod_append_kit_line(TdbOClientDataset &lines, const QString &keyNo, int iseq,
                               const TIssueProdKitRow &row, const QString &sourceNo)
{
    // The line stores the kit row's issue line as ISSUESOURCENO and IssueQty as its quantity, not
    // NeedQty. REMARK starts empty.
    append_record(lines, {{"ISEQ", iseq},
                          {"KEYNO", keyNo},
                          {"ISSUESOURCENO", row.SourceNo},
                          {"ITEMNO", row.ItemNo},
                          {"ITEMCNAME", row.CName},
                          {"GUIGE", row.Guige},
                          {"WHVNO", row.WhVno},
                          {"QTY", row.IssueQty},
                          {"WHUNITNO", row.UnitNo},
                          {"REMARK", QString()},
                          {"SOURCENO", sourceNo}});
}

double issueprod_open_issue_qty(const TDocumentSession &s, const QString &issueSourceNo)
{
    TdbOClientDataset probe;
    probe.OnDataDone = s.Header().OnDataDone;
    run_remote_query(s.Header().Connection(), QStringLiteral("MetaSql"), &probe,
                     issueprod_open_issue_qty_sql(issueSourceNo));
    // No row means nothing is open, so 0 is returned and the later check refuses any quantity
    // above the tolerance.
    return probe.IsEmpty() ? 0.0 : probe.Field(0)->asFloat();
}

void issueprod_check_issued(const TDocumentSession &s, const QString &key, double qty)
{
    // ALL rechecks each issue line the session holds running totals for, each against the
    // database's current open quantity. The qty argument is ignored in this case.
    if (key == QLatin1String("ALL")) {
        for (const QString &k : running_keys(s))
            issueprod_check_issued(s, k, running_total(s, k));
        return;
    }
    // A blank key goes in with open quantity 0, and issueprod_check_issued_qty raises on the blank
    // key before any query runs.
    if (key.trimmed().isEmpty())
        issueprod_check_issued_qty(key, qty, 0);
    issueprod_check_issued_qty(key, qty, issueprod_open_issue_qty(s, key));
}

const TDocumentDefinition &issueprod_document()
{
    // Built once on the first call; every caller gets a reference to the same definition.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("ISSUEPROD");
        d.Prefix = QStringLiteral("IP");
        // Fields are given as name, type and size triples, then the key fields as name and type
        // pairs. The header is keyed by KEYNO and VTXNO, the lines by KEYNO and ISEQ.
        d.HeaderTable.Dataset = {
            "cds_IssueProdH", "IssueProdH",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "ITEMNO;ftString;15;ITEMCNAME;ftString;120;QTY;ftFloat;0;USEQTY;ftFloat;0;"
            "WHVNO;ftString;15;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;REMARK;ftString;120;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;GUIGE;ftString;60;"
            "WHCNAME;ftString;60;WHUNITNO;ftString;15;DEPTVNO;ftString;15;"
            "DEPTCNAME;ftString;60;PRODTYPE;ftString;20;VUSER;ftString;20;PLANNO;ftString;15;"
            "PLANSOURCENO;ftString;15",
            "KEYNO;ftString;VTXNO;ftString;"};
        d.LineTable.Dataset = {
            "cds_IssueProdL", "IssueProdL",
            "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
            "QTY;ftFloat;0;WHVNO;ftString;15;REMARK;ftString;120;ISSUESOURCENO;ftString;15;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10;GUIGE;ftString;60;"
            "WHUNITNO;ftString;15;SOURCENO;ftString;15",
            "KEYNO;ftString;ISEQ;ftInteger;"};
        d.HeaderItemField = QStringLiteral("ITEMNO");
        // No amount, sum or total fields are named. Lines carry quantities only, and the header's
        // AMOUNT is computed in CheckHeader.
        d.LineAmountField.clear();
        d.LineSumField.clear();
        d.OtherAmountField.clear();
        d.TotalField.clear();
        d.GridTitles =
            QStringLiteral("序号,物品编号,物品名称,规格,用料数量,单位编号,扣料部门,来源编号,备注,输入人,"
                           "输入日期,修改人,修改日期");
        d.GridColumns = QStringLiteral("iseq:40,itemno:70,itemcname:100,guige:70,qty:80,WHUNITNO:80,whvno:80,"
                                       "issuesourceno,remark:60,firststaff,firstupdate,laststaff,lastupdate");
        // A new receipt starts with zero amounts and quantity; blank product, warehouse, plan and
        // user; a fixed default department with its name; and the first receipt type.
        d.NewHeaderValues = [](TDocumentSession &s) {
            for (const char *f : {"UNITPRICE", "AMOUNT", "QTY"})
                s.SetHeader(QString::fromLatin1(f), 0.0);
            for (const char *f : {"ITEMNO", "ITEMCNAME", "GUIGE", "WHVNO", "WHCNAME", "WHUNITNO", "PLANNO",
                                  "PLANSOURCENO", "VUSER"})
                s.SetHeader(QString::fromLatin1(f), QString());
            s.SetHeader(QStringLiteral("DEPTVNO"), QStringLiteral("999"));
            s.SetHeader(QStringLiteral("DEPTCNAME"), QStringLiteral("生产线"));
            s.SetHeader(QStringLiteral("PRODTYPE"), issueprod_receipt_types().first());
        };
        d.NewLineValues = [](TDocumentSession &s) {
            s.SetLine(QStringLiteral("ITEMNO"), QString());
            s.SetLine(QStringLiteral("REMARK"), QString());
        };
        d.CheckLineAllowed = [](TDocumentSession &s) {
            issueprod_check_line_allowed(s.HeaderTrimmed(QStringLiteral("ITEMNO")),
                                         s.HeaderTrimmed(QStringLiteral("DEPTVNO")),
                                         s.HeaderTrimmed(QStringLiteral("PRODTYPE")));
        };
        d.CheckLine = [](TDocumentSession &s) {
            if (s.LineMode() != TDocumentSession::lmNew)
                return; // a confirmed material line keeps its issue line and quantity
            TIssueProdLineValues line;
            line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
            line.ProductNo = s.HeaderTrimmed(QStringLiteral("ITEMNO"));
            line.ProdType = s.HeaderTrimmed(QStringLiteral("PRODTYPE"));
            line.Qty = s.LineFloat(QStringLiteral("QTY"));
            issueprod_check_line(line);
            const QString key = s.LineTrimmed(QStringLiteral("ISSUESOURCENO"));
            // The test covers this issue line's running total plus the new quantity, rounded to 4
            // places. Example: 10 open, 6 on earlier new lines and 5 here give 11, which raises.
            // The total grows only after the check passes, so a refused line leaves it unchanged.
            const double candidate = round_to(4, running_total(s, key) + line.Qty);
            issueprod_check_issued(s, key, candidate);
            add_running_total(s, key, line.Qty);
            // Each accepted new line gets its own key from next_key_no. issueprod_saved_line_sql
            // later looks up this SOURCENO.
            s.SetLine(QStringLiteral("SOURCENO"), next_key_no(QStringLiteral("genno")));
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            // The used-quantity refusal raises first, so release_deleted_material is not reached
            // when deletion is refused.
            issueprod_check_delete_line(s.HeaderFloat(QStringLiteral("USEQTY")));
            release_deleted_material(s, s.LineTrimmed(QStringLiteral("ISSUESOURCENO")),
                                     issueprod_saved_line_sql);
        };
        d.CheckHeader = [](TDocumentSession &s) {
            // A blank plan number also drops the plan line, so the plan tests in
            // issueprod_check_header are skipped.
            if (s.HeaderTrimmed(QStringLiteral("PLANNO")).isEmpty())
                s.SetHeader(QStringLiteral("PLANSOURCENO"), QString());
            TIssueProdHeaderValues h;
            // BOOKDATE comes from the edited header and the stored date from the session's saved
            // copy. For a new receipt the stored date is invalid.
            h.BookDate = s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate();
            h.StoredBookDate = s.StoredHeader(QStringLiteral("BOOKDATE")).toDate();
            h.UnitPrice = s.HeaderFloat(QStringLiteral("UNITPRICE"));
            h.ItemNo = s.HeaderTrimmed(QStringLiteral("ITEMNO"));
            h.WhVno = s.HeaderTrimmed(QStringLiteral("WHVNO"));
            h.Qty = s.HeaderFloat(QStringLiteral("QTY"));
            h.UseQty = s.HeaderFloat(QStringLiteral("USEQTY"));
            h.DeptVno = s.HeaderTrimmed(QStringLiteral("DEPTVNO"));
            h.ProdType = s.HeaderTrimmed(QStringLiteral("PRODTYPE"));
            h.PlanSourceNo = s.HeaderTrimmed(QStringLiteral("PLANSOURCENO"));
            h.PlanMaximum = plan_maximum(s);
            h.LineCount = s.Lines().RecordCount();
            issueprod_check_header(h, QDate::currentDate(),
                                   [](const QDate &date) { return is_month_locked(date); });
            // After the field checks, each running total is rechecked against the database's open
            // quantities as they stand at save time.
            issueprod_check_issued(s, QStringLiteral("ALL"), 0);
            // AMOUNT is set only once every check has passed.
            s.SetHeader(QStringLiteral("AMOUNT"), production_amount(h.Qty, h.UnitPrice));
        };
        return d;
    }();
    return d;
}

// The receipt with its lists: the product, its warehouse and department, the plan line it fulfils, and the
// materials, which are the open issue lines of the header's department and follow it.
const TDocumentDefinition &issueprod_screen_document()
{
    static const TDocumentDefinition d = [] {
        // Starts from a copy of issueprod_document, so the callbacks stay the same; only captions
        // and lookups are added.
        TDocumentDefinition d = issueprod_document();
        d.NumberCaption = QStringLiteral("入库编号");
        d.SavedMessage = QStringLiteral("保存成功,入库编号是 [ %1 ] !");
        // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("ITEMNO"), false, QStringLiteral("ITEMNOH"), QStringLiteral("入库物品"),
            QStringLiteral("物品编号"), QStringLiteral("物品名称"), issueprod_product_list_sql());
        product.Columns << TDocumentColumn{QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}
                        << TDocumentColumn{QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0};
        // Fills take the product list's columns by index: 1 name, 5 guige, 2 and 3 warehouse code
        // and name, 4 unit code.
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 5, false},
                         {QStringLiteral("WHVNO"), 2, false},
                         {QStringLiteral("WHCNAME"), 3, false},
                         {QStringLiteral("WHUNITNO"), 4, false}};
        TDocumentLookup warehouse =
            basic_code_lookup(QStringLiteral("WHVNO"), false, QStringLiteral("仓库"), kWarehouseTypeKey,
                              QStringLiteral("仓库编号"), QStringLiteral("WHCNAME"));
        // Built by hand. Its one fill copies the name column into DEPTCNAME.
        TDocumentLookup department;
        department.Field = QStringLiteral("DEPTVNO");
        department.Caption = QStringLiteral("入库部门");
        department.Sql = issueprod_department_list_sql();
        department.Columns = {{QStringLiteral("DEPTVNO"), QStringLiteral("部门编号"), 0},
                              {QStringLiteral("CNAME"), QStringLiteral("中文名称"), 0},
                              {QStringLiteral("ENAME"), QStringLiteral("英文名称"), 0}};
        department.NameFields = {QStringLiteral("CNAME"), QStringLiteral("ENAME")};
        department.Fills = {{QStringLiteral("DEPTCNAME"), 1, false}};
        // The plan line fixes the product, its quantity and the plan maximum: the screen writes it.
        TDocumentLookup plan;
        plan.Field = QStringLiteral("PLANNO");
        plan.Name = QStringLiteral("PlanNo");
        plan.Caption = QStringLiteral("计划编号");
        plan.Sql = issueprod_plan_list_sql();
        plan.Columns = {{QStringLiteral("PLANNO"), QStringLiteral("计划编号"), 0},
                        {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                        {QStringLiteral("ITEMCNAME"), QStringLiteral("物品名称"), 0},
                        {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                        {QStringLiteral("QTY"), QStringLiteral("计划数量"), 0},
                        {QStringLiteral("WHUNITNO"), QStringLiteral("单位编号"), 0},
                        {QStringLiteral("SOURCENO"), QStringLiteral("来源编号"), 0}};
        plan.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("ITEMCNAME")};
        // columns: issuesourceno, itemno, cname, guige, open qty, whunitno, whvno
        TDocumentLookup materials;
        materials.Field = QStringLiteral("ISSUESOURCENO");
        materials.OnLines = true;
        materials.Name = QStringLiteral("ITEMNO");
        materials.Caption = QStringLiteral("原料物品");
        // The list depends on the header's department. With none chosen the statement is empty;
        // after a change the list follows the new department.
        materials.HeaderSql = [](const TdbOClientDataset &header) {
            const QString dept = field_trimmed(header, "DEPTVNO");
            return dept.isEmpty() ? QString() : issueprod_material_list_sql(dept);
        };
        materials.Columns = {{QStringLiteral("ISSUESOURCENO"), QStringLiteral("来源编号"), 0},
                             {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                             {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                             {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                             {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                             {QStringLiteral("WHUNITNO"), QStringLiteral("单位"), 0},
                             {QStringLiteral("WHVNO"), QStringLiteral("部门编号"), 0}};
        materials.NameFields = {QStringLiteral("ITEMNO"), QStringLiteral("CNAME")};
        // The indices follow issueprod_material_list_sql's columns. The issue line key itself goes
        // to ISSUESOURCENO as the lookup's Field.
        materials.Fills = {{QStringLiteral("ITEMNO"), 1, false},   {QStringLiteral("ITEMCNAME"), 2, false},
                           {QStringLiteral("GUIGE"), 3, false},    {QStringLiteral("QTY"), 4, true},
                           {QStringLiteral("WHUNITNO"), 5, false}, {QStringLiteral("WHVNO"), 6, false}};
        d.Lookups = {product, warehouse, department, plan, materials};
        return d;
    }();
    return d;
}
