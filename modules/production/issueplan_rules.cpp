/*
 * Holds the production plan's checks and its document definition. Each check stops at the first
 * rule broken by raising the clerk's error. issueplan_document builds its definition once, from
 * the shared production document with program "ISSUEPLAN" and prefix "IO". It names the plan's
 * header and line tables, the grid, and three hooks. Each hook reads the session's current line or
 * header and hands the values to the window-free checks. issueplan_screen_document copies that
 * definition once and adds the number caption and the line item lookup.
 */
#include "modules/production/issueplan_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_definition.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"
#include "modules/production/production_document_rules.h"

void issueplan_check_line(const TIssuePlanLineValues &line)
{
    // A number of blanks only counts as empty after trimming.
    if (line.ItemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品信息不能为空 !"));
    // Any quantity below qty_tolerance is refused, including zero and negatives.
    if (line.Qty < qty_tolerance)
        raise_error(QStringLiteral("错误:计划数量必须大于 0 !"));
    if (line.WhUnitNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:单位不能为空 !"));
    // The rounded difference may fall to -qty_tolerance but no further, so a plan may equal its
    // completed quantity. For example, planned 4 against completed 5 gives -1 and is refused.
    if (round_to(4, line.Qty - line.FinishQty) < -qty_tolerance)
        raise_error(QStringLiteral("错误:计划数量不能小于完成数量 !"));
}

bool issueplan_line_completed(double finishQty)
{
    // The comparison is strict, so a completed quantity of zero, or one equal to the tolerance,
    // leaves the line deletable and its item editable.
    return finishQty > qty_tolerance;
}

void issueplan_check_line_delete(double finishQty)
{
    // The message shows the completed quantity through format_qty, so the clerk sees what blocks
    // the delete.
    if (issueplan_line_completed(finishQty))
        raise_error(QStringLiteral("错误:此物品的完成数量=") + format_qty(finishQty)
                    + QStringLiteral(" (等于0可删除),不能删除 !"));
}

void issueplan_check_header(const QDate &bookDate, const QDate &today, const QString &dateCaption)
{
    // The plan header's only save check is its date against today; the caption names the field in
    // the message.
    check_book_date(bookDate, today, dateCaption);
}

const TDocumentDefinition &issueplan_document()
{
    // The lambda runs on the first call only; every later call returns the same definition.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = production_document(QStringLiteral("ISSUEPLAN"), QStringLiteral("IO"));
        // The header dataset gives the client dataset's name, the table, its fields as
        // name;type;size triples, and the key KEYNO.
        d.HeaderTable.Dataset = {
            "cds_issueplanh", "issueplanh",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
            "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;"};
        // Lines are keyed by KEYNO and ISEQ together, so a sequence number identifies a line
        // within one plan.
        d.LineTable.Dataset = {"cds_issueplanl", "issueplanl",
                               "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                               "GUIGE;ftString;60;WHUNITNO;ftString;15;QTY;ftFloat;0;FINISHQTY;ftFloat;0;"
                               "SOURCENO;ftString;15;REMARK;ftString;120;STATUS;ftString;1;"
                               "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                               "LASTSTAFF;ftString;10",
                               "KEYNO;ftString;ISEQ;ftInteger;"};
        // Titles pair with the columns below by position: twelve titles for twelve columns.
        d.GridTitles = QStringLiteral(
            "序号,物品编号,物品名称,规格,计划数量,完成数量,单位,备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,QTY,FINISHQTY,WHUNITNO:60,remark:60,"
                           "firststaff,firstupdate,laststaff,lastupdate");
        // The current line is copied into TIssuePlanLineValues so the same check runs with or
        // without a window. FINISHQTY is read so the plan cannot drop below it.
        d.CheckLine = [](TDocumentSession &s) {
            TIssuePlanLineValues line;
            line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
            line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
            line.Qty = s.LineFloat(QStringLiteral("QTY"));
            line.FinishQty = s.LineFloat(QStringLiteral("FINISHQTY"));
            issueplan_check_line(line);
        };
        // Deletion is decided by the line's completed quantity alone.
        d.CheckDeleteLine = [](TDocumentSession &s) {
            issueplan_check_line_delete(s.LineFloat(QStringLiteral("FINISHQTY")));
        };
        d.CheckHeader = [](TDocumentSession &s) {
            // Today comes from the workstation's clock.
            issueplan_check_header(s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
                                   QDate::currentDate(), QStringLiteral("计划日期"));
        };
        return d;
    }();
    return d;
}

const TDocumentDefinition &issueplan_screen_document()
{
    static const TDocumentDefinition d = [] {
        // The stored definition is copied, so the screen's caption and lookup never reach
        // issueplan_document's callers.
        TDocumentDefinition d = issueplan_document();
        d.NumberCaption = QStringLiteral("计划编号");
        d.Lookups = {production_line_item_lookup()};
        return d;
    }();
    return d;
}
