/*
 * Builds the document definitions of the sales order (SO) and the sales delivery (SALE) on the
 * common item-line document, with the customer as party. Both share a recompute that turns unit
 * quantity and price into QTY and AMOUNT. Each then adds its lookups, table layouts, grid columns
 * and line and header checks. The order definition is built once and shared by every caller. The
 * delivery definition is built per call around a TSaleState. Its hooks add confirmed new lines to
 * that state's stock tally, remove deleted unstored ones, and test the tally against stock on hand
 * at line check and again at save.
 */
#include "modules/sales/sales_documents_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "modules/lines/item_document.h"
#include "modules/lines/stored_line_rules.h"

namespace {

// The customer as the party of a sales document: its fields, the salesman as the line's user and the list
// it is picked from.
TItemDocumentParty customer_document_party()
{
    TItemDocumentParty p;
    p.Field = QStringLiteral("CUSTID");
    p.NameField = QStringLiteral("CUSTCNAME");
    p.MissingMessage = QStringLiteral("错误:请先输入客户信息 !");
    // YWUSER, the salesman, is the field that takes the line's user.
    p.LineUserField = QStringLiteral("YWUSER");
    p.List.Caption = QStringLiteral("客户信息");
    p.List.Sql = sales_customers_sql();
    p.List.Columns = {{QStringLiteral("CUSTID"), QStringLiteral("客户编号"), 0},
                      {QStringLiteral("CNAME"), QStringLiteral("客户名称"), 0}};
    // The customers are reloaded even while the lookup is disabled.
    p.List.ReloadWhenDisabled = true;
    return p;
}

// The common part of the sales documents: the customer, the salesman, the sales recompute of a line
// (with its rebate) and the unit captioned unitCaption.
TDocumentDefinition sales_item_document(const QString &programId, const QString &prefix,
                                        const QString &unitCaption)
{
    // The hooks item_line_document sets, such as NewLineValues and LineConfirming, are wrapped
    // further down by capturing the earlier hook and calling it first.
    TDocumentDefinition d = item_line_document(programId, prefix, customer_document_party());
    // Reads the unit fields, unit quantity, price and rebate of the current line, and writes back
    // only QTY and AMOUNT.
    d.RecomputeLine = [](TDocumentSession &s) {
        TSalesLineValues line;
        line.UnitNo = s.LineTrimmed(QStringLiteral("UNITNO"));
        line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
        line.UnitQty = s.LineFloat(QStringLiteral("UNITQTY"));
        line.UnitPrice = s.LineFloat(QStringLiteral("UNITPRICE"));
        line.HuikouAmt = s.LineFloat(QStringLiteral("HUIKOUAMT"));
        // With either unit blank the recompute stops here, and QTY and AMOUNT keep whatever values
        // they had.
        if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
            return;
        // sales_recompute_line fills line.Qty and line.Amount from the values read above, with
        // conversion_factor passed in as a function.
        sales_recompute_line(line, conversion_factor);
        s.SetLine(QStringLiteral("QTY"), line.Qty);
        s.SetLine(QStringLiteral("AMOUNT"), line.Amount);
    };
    // This assignment replaces any lookups the common document set. Each document then prepends
    // its own item lookup so that it comes before the unit lookup.
    d.Lookups = {unit_lookup(unitCaption)};
    return d;
}

// Gathers every line field the SO and SALE line checks use into one value, a wider set than the
// recompute reads.
TSalesLineValues read_line(const TDocumentSession &s)
{
    TSalesLineValues line;
    line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
    line.WhVno = s.LineTrimmed(QStringLiteral("WHVNO"));
    line.UnitQty = s.LineFloat(QStringLiteral("UNITQTY"));
    line.UnitNo = s.LineTrimmed(QStringLiteral("UNITNO"));
    line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
    line.UseQty = s.LineFloat(QStringLiteral("USEQTY"));
    line.UnitPrice = s.LineFloat(QStringLiteral("UNITPRICE"));
    line.HuikouAmt = s.LineFloat(QStringLiteral("HUIKOUAMT"));
    return line;
}

// The tally key of the current line, from its trimmed item and warehouse. The screen builds the
// same key from a picked stock row, so both sides must trim alike for the sums to meet.
QString stock_key(const TDocumentSession &s)
{
    return TStockTally::Key(s.LineTrimmed(QStringLiteral("ITEMNO")), s.LineTrimmed(QStringLiteral("WHVNO")));
}

// A stock-on-hand function set on the state wins; otherwise each line check falls back to
// database_on_hand.
TOnHand on_hand_of(const TSaleState *state)
{
    return state->OnHand ? state->OnHand : TOnHand(database_on_hand);
}

// The stock on hand of every item and warehouse of the tally, read in one request.
TOnHand on_hand_at_save(const TSaleState *state)
{
    // The same preference as on_hand_of applies: an OnHand set on the state is used at save as
    // well.
    return state->OnHand ? state->OnHand : tally_on_hand(state->Stock);
}

} // namespace

// The lambda runs once, on the first call, and the result lives for the rest of the program. All
// SO screens share this one definition, so unlike sale_document nothing in it may hold one
// screen's state. Today's date is therefore read inside the header check at the time it runs.
const TDocumentDefinition &so_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d =
            sales_item_document(QStringLiteral("SO"), QStringLiteral("SD"), QStringLiteral("单位"));
        d.NumberCaption = QStringLiteral("订单编号");
        d.SavedMessage = QStringLiteral("保存成功,订单编号是 [ %1 ] !");
        // The item lookup takes its price from CUSTUNITPRICE, captioned 销售单价. Columns 4 and 6 are
        // re-captioned by position, so this depends on the column order item_lookup returns.
        TDocumentLookup items =
            item_lookup(so_items_sql(), QStringLiteral("CUSTUNITPRICE"), QStringLiteral("销售单价"), 0);
        items.Columns[4].Title = QStringLiteral("仓库");
        items.Columns[6].Title = QStringLiteral("单位");
        // Prepending puts the item lookup ahead of the unit lookup set by sales_item_document.
        d.Lookups.prepend(items);
        // The third string lists the fields as name;type;size triples, and the fourth lists the
        // key fields as name;type pairs.
        d.HeaderTable.Dataset = {
            "cds_SOH", "SOH",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "CUSTID;ftString;15;CUSTCNAME;ftString;120;DTLSUMAMT;ftFloat;0;OTAMT;ftFloat;0;"
            "ALLAMT;ftFloat;0;REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
            "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;VTXNO;ftString;"};
        // Lines are keyed by KEYNO plus ISEQ, so ISEQ numbers the lines within one order.
        d.LineTable.Dataset = {"cds_SOL", "SOL",
                               "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                               "QTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;WHVNO;ftString;15;"
                               "REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                               "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                               "LASTSTAFF;ftString;10;HETONGNO;ftString;50;HUIKOUAMT;ftFloat;0;"
                               "GUIGE;ftString;60;WHUNITNO;ftString;15;WHCNAME;ftString;60;UNITQTY;ftFloat;0;"
                               "UNITNO;ftString;15;UNITNAME;ftString;60;YWUSER;ftString;60;USEQTY;ftFloat;0",
                               "KEYNO;ftString;ISEQ;ftInteger;"};
        // The 15 titles pair by position with the 15 grid columns below; here USEQTY is shown as
        // 送货数量.
        d.GridTitles = QStringLiteral(
            "序号,物品编号,物品名称,规格,订单数量,数量单位,单位名称,送货数量,合同编号,业务员,备注,"
            "输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,UNITQTY,UNITNO:80,UNITNAME:80,USEQTY,"
                           "HETONGNO:60,YWUSER:60,remark:60,firststaff,firstupdate,laststaff,lastupdate");
        // The common new-line hook is kept and called first, so these blanks overwrite anything it
        // gave the same fields.
        const auto common = d.NewLineValues;
        d.NewLineValues = [common](TDocumentSession &s) {
            common(s);
            // An order line starts with no warehouse and a rebate of 0.
            s.SetLine(QStringLiteral("WHVNO"), QString());
            s.SetLine(QStringLiteral("WHCNAME"), QString());
            s.SetLine(QStringLiteral("HUIKOUAMT"), 0.0);
        };
        // run_item_line_checks runs on the values read, with so_check_line and conversion_factor
        // as the order's own step.
        d.CheckLine = [](TDocumentSession &s) {
            TSalesLineValues line = read_line(s);
            run_item_line_checks(s, line, [](TSalesLineValues &l) { so_check_line(l, conversion_factor); });
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            // Whether an order line may be deleted is decided from its USEQTY alone.
            so_check_line_delete(s.LineFloat(QStringLiteral("USEQTY")));
        };
        // The header check gets BOOKDATE, today's date at the moment of checking, and the trimmed
        // customer.
        d.CheckHeader = [](TDocumentSession &s) {
            so_check_header(s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
                            QDate::currentDate(), s.HeaderTrimmed(QStringLiteral("CUSTID")));
        };
        return d;
    }();
    return d;
}

// Built anew on each call, and its hooks keep the state pointer, so state must outlive the
// returned definition. The delivery screen arranges this by holding both in one object.
TDocumentDefinition sale_document(TSaleState *state)
{
    TDocumentDefinition d =
        sales_item_document(QStringLiteral("SALE"), QStringLiteral("SO"), QStringLiteral("数量单位"));
    d.NumberCaption = QStringLiteral("出货编号");
    d.SavedMessage = QStringLiteral("保存成功,出货编号是 [ %1 ] !");
    d.ImportHint = QStringLiteral("从销售订单中导入订单数据");
    // The stock rows: the code (item and stock row together) only finds a row, the quantity on hand
    // shows; the widths fill the 700 pixels of the drop-down. The screen writes a picked row itself. The
    // box follows the lines but shows no column: its codes are item and stock row together, which no
    // column holds.
    TDocumentLookup rows;
    // Named ITEMNO, the name the delivery screen's LookupPicked answers to; the screen writes the
    // picked row's fields itself.
    rows.Name = QStringLiteral("ITEMNO");
    rows.OnLines = true;
    rows.Caption = QStringLiteral("按编号查找");
    rows.Sql = sale_stock_rows_sql();
    // The code and price columns get width 1 so they are all but hidden. The other widths are
    // 80+160+100+80+50+80+70+74 = 694, so the total is 696 pixels.
    rows.Columns = {{QStringLiteral("ITEMNOKEYNO"), QStringLiteral("编号"), 1},
                    {QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 80},
                    {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 160},
                    {QStringLiteral("GUIGE"), QStringLiteral("规格"), 100},
                    {QStringLiteral("QTY"), QStringLiteral("数量"), 80},
                    {QStringLiteral("UNITCNAME"), QStringLiteral("单位"), 50},
                    {QStringLiteral("WHCNAME"), QStringLiteral("仓库"), 80},
                    {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 70},
                    {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 74},
                    {QStringLiteral("CUSTUNITPRICE"), QStringLiteral("销售单价"), 1}};
    rows.NameFields = {QStringLiteral("CNAME")};
    rows.VisibleRows = 20;
    d.Lookups.prepend(rows);
    // The warehouse lookup is appended after the unit lookup. It reloads even while disabled, and
    // the screen disables it once a stock row is picked.
    TDocumentLookup warehouses =
        basic_code_lookup(QStringLiteral("WHVNO"), true, QStringLiteral("出货仓库"), kWarehouseTypeKey,
                          QStringLiteral("仓库编号"), QStringLiteral("WHCNAME"));
    warehouses.ReloadWhenDisabled = true;
    d.Lookups << warehouses;
    d.HeaderTable.Dataset = {"cds_SaleH", "SaleH",
                             "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
                             "CUSTID;ftString;15;CUSTCNAME;ftString;120;DTLSUMAMT;ftFloat;0;OTAMT;ftFloat;0;"
                             "ALLAMT;ftFloat;0;PAIDAMT;ftFloat;0;REMARK;ftString;120;STATUS;ftString;1;"
                             "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                             "LASTSTAFF;ftString;10;SENDREN;ftString;20",
                             "KEYNO;ftString;VTXNO;ftString;"};
    // Beyond the order line's fields, a delivery line keeps the picked stock row (WHHKEYNO) and
    // the order number and order line it came from (SOVTXNO, SOSOURCENO).
    d.LineTable.Dataset = {"cds_SaleL", "Salel",
                           "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                           "QTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;WHVNO;ftString;15;"
                           "REMARK;ftString;120;SOURCENO;ftString;15;STATUS;ftString;1;"
                           "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
                           "LASTSTAFF;ftString;10;HETONGNO;ftString;50;HUIKOUAMT;ftFloat;0;"
                           "GUIGE;ftString;60;WHUNITNO;ftString;15;WHCNAME;ftString;60;UNITQTY;ftFloat;0;"
                           "UNITNO;ftString;15;UNITNAME;ftString;60;YWUSER;ftString;60;WHHKEYNO;ftString;15;"
                           "USEQTY;ftFloat;0;SOVTXNO;ftString;15;SOSOURCENO;ftString;15",
                           "KEYNO;ftString;ISEQ;ftInteger;"};
    // SELSO names the source that imports open sales-order lines into this delivery.
    d.ImportSource = QStringLiteral("SELSO");
    // The function sale_deduction_sql itself is stored, not a statement built now.
    d.Deduction.Sql = sale_deduction_sql;
    d.Deduction.GridName = QStringLiteral("Grid_SaleM");
    d.Deduction.PageCaption = QStringLiteral("扣数明细");
    d.Deduction.Titles = QStringLiteral("扣数排号,扣数日期,供应商编号,供应商名称,扣数数量,退货数量,仓库编号");
    d.Deduction.Columns = QStringLiteral("vseq:70,bookdate:80,vendorid:90,cname:150,qty:90,useqty:90,whvno");
    // The priced variant appends one title and one column to the plain 7, giving 8 of each, so
    // titles and columns stay paired.
    d.Deduction.PricedTitles = d.Deduction.Titles + QStringLiteral(",参考进货单价");
    d.Deduction.PricedColumns = d.Deduction.Columns + QStringLiteral(",unitprice:120");
    d.Deduction.QtyCaption = QStringLiteral("出货数量");
    d.Deduction.QtyField = QStringLiteral("UNITQTY");
    d.Deduction.ItemReloadAlways = true;
    // The 18 titles pair by position with the 18 grid columns set just below.
    d.GridTitles = QStringLiteral(
        "序号,物品编号,物品名称,规格,出货数量,数量单位,单位名称,退货数量,出货仓库,合同编号,业务员,备注,"
        "订单编号,订单来源,输入人,输入日期,修改人,修改日期");
    // The order number (12 characters) needs 110 pixels to show whole.
    d.GridColumns =
        QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,UNITQTY,UNITNO:80,UNITNAME:80,useqty,"
                       "WHVNO:60,HETONGNO:60,YWUSER:60,remark:60,SOVTXNO:110,SOSOURCENO:70,firststaff,"
                       "firstupdate,laststaff,lastupdate");
    const auto common = d.NewLineValues;
    // A new line starts with no rebate and no order or stock-row link. A blank WHHKEYNO is what
    // lets the screen enable its warehouse lookup again.
    d.NewLineValues = [common](TDocumentSession &s) {
        common(s);
        s.SetLine(QStringLiteral("HUIKOUAMT"), 0.0);
        s.SetLine(QStringLiteral("SOVTXNO"), QString());
        s.SetLine(QStringLiteral("SOSOURCENO"), QString());
        s.SetLine(QStringLiteral("WHHKEYNO"), QString());
    };
    // The captured state pointer gives this check the screen's live tally and EditQty.
    d.CheckLine = [state](TDocumentSession &s) {
        TSalesLineValues line = read_line(s);
        run_item_line_checks(s, line, [&](TSalesLineValues &l) {
            sale_check_line(l, conversion_factor);
            if (s.LineMode() == TDocumentSession::lmNew) {
                // The new line is tested with the lines of the same item and warehouse added before it.
                const QString key = TStockTally::Key(l.ItemNo, l.WhVno);
                // A new line's QTY is added to what earlier lines of this window take from the
                // same key. For example, 3 already tallied plus a new 4 is tested as 7 against the
                // stock on hand of that item and warehouse.
                sale_check_stock(key, l.Qty + state->Stock.Sum(key), state->Stock, on_hand_of(state));
            } else {
                // An edited line is compared with EditQty, the QTY the screen saved when editing
                // of the line began.
                check_edited_qty(l.Qty, state->EditQty);
            }
        });
    };
    const auto confirming = d.LineConfirming;
    // After the common confirm, only a new line is added to the tally, so an edited line is not
    // counted again.
    d.LineConfirming = [confirming, state](TDocumentSession &s) {
        confirming(s);
        if (s.LineMode() == TDocumentSession::lmNew)
            state->Stock.Add(stock_key(s), s.LineFloat(QStringLiteral("QTY")));
    };
    d.CheckDeleteLine = [state](TDocumentSession &s) {
        // USEQTY, captioned 退货数量 on the delivery, is what the delete check decides on.
        sale_check_line_delete(s.LineFloat(QStringLiteral("USEQTY")));
        // A line stored before this window opened is in the stock on hand already, not in the tally.
        if (!line_stored(s, sale_stored_line_sql))
            state->Stock.Remove(stock_key(s), s.LineFloat(QStringLiteral("QTY")));
    };
    // The header check gets the edited and stored BOOKDATE, today, the customer, a month-lock
    // test, PAIDAMT and the header total.
    d.CheckHeader = [state](TDocumentSession &s) {
        sale_check_header(
            s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
            s.StoredHeader(QStringLiteral("BOOKDATE")).toDate(), QDate::currentDate(),
            s.HeaderTrimmed(QStringLiteral("CUSTID")),
            [](const QDate &date) { return is_month_locked(date); }, s.HeaderFloat(QStringLiteral("PAIDAMT")),
            s.HeaderTotal());
        // At save the whole tally is checked again under the key ALL with no extra quantity. The
        // stock read then may differ from what the line checks saw, since nothing was reserved.
        sale_check_stock(QStringLiteral("ALL"), 0, state->Stock, on_hand_at_save(state));
    };
    return d;
}
