/*
 * Builds the shared definitions of the purchase order and the goods receipt, both from
 * vendor_item_document, which gives them a vendor party, the item and unit lookups and one line
 * recomputation. Each document's definition is built once into a function-local static and
 * returned by reference, so every screen shares it. Each then adds its datasets, grid, new-line
 * defaults and checks; a check reads the session's line or header into a plain value struct and
 * calls the window-free rules of purchase_order_rules or goods_receipt_rules.
 */
#include "modules/purchasing/purchase_documents_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "modules/purchasing/purchase_order_rules.h"
#include "modules/purchasing/goods_receipt_rules.h"

namespace {

// What the checks of every item line read.
template <class Line>
void read_line(const TDocumentSession &s, Line &line)
{
    // Works for any struct with these members; TPoLineValues and TStockinLineValues both pass
    // through it before their own fields are read.
    line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
    line.UnitQty = s.LineFloat(QStringLiteral("UNITQTY"));
    line.UnitNo = s.LineTrimmed(QStringLiteral("UNITNO"));
    line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
    line.UseQty = s.LineFloat(QStringLiteral("USEQTY"));
    line.UnitPrice = s.LineFloat(QStringLiteral("UNITPRICE"));
}

// The lists the order and the receipt pick from: the valid vendors, and the valid items with their vendor
// price.
QString vendor_list_sql()
{
    // Rows whose status is 'X' are left out, here and in the item list below.
    return QStringLiteral("select v.vendorid,v.cname from vendor v where v.status<>'X' order by v.vendorid ");
}

QString vendor_item_list_sql()
{
    return QStringLiteral(
        " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,b.vendorunitprice from "
        "QXITEM b"
        " where b.status<>'X' order by b.itemno");
}

// Midnight of the date, the form in which PRODDATE and ENDDATE are written.
QDateTime day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

TDocumentDefinition vendor_item_document(const QString &programId, const QString &prefix,
                                         const QString &unitCaption)
{
    TItemDocumentParty vendor;
    vendor.Field = QStringLiteral("VENDORID");
    vendor.NameField = QStringLiteral("VENDORCNAME");
    vendor.MissingMessage = QStringLiteral("错误:请先输入供应商信息 !");
    vendor.LineUserField = QStringLiteral("BUYUSER");
    vendor.List.Caption = QStringLiteral("供应商");
    vendor.List.Sql = vendor_list_sql();
    vendor.List.Columns = {{QStringLiteral("VENDORID"), QStringLiteral("供应商编号"), 0},
                           {QStringLiteral("CNAME"), QStringLiteral("供应商名称"), 0}};
    // item_line_document builds the common definition from the party; its Lookups are then
    // replaced by the item lookup priced from VENDORUNITPRICE and the unit lookup captioned
    // unitCaption.
    TDocumentDefinition d = item_line_document(programId, prefix, vendor);
    d.Lookups = {
        item_lookup(vendor_item_list_sql(), QStringLiteral("VENDORUNITPRICE"), QStringLiteral("进货单价"), 1),
        unit_lookup(unitCaption)};
    d.RecomputeLine = [](TDocumentSession &s) {
        TPoLineValues line;
        line.UnitNo = s.LineTrimmed(QStringLiteral("UNITNO"));
        line.WhUnitNo = s.LineTrimmed(QStringLiteral("WHUNITNO"));
        line.UnitQty = s.LineFloat(QStringLiteral("UNITQTY"));
        line.UnitPrice = s.LineFloat(QStringLiteral("UNITPRICE"));
        // While either unit is blank, the line keeps its stored QTY and AMOUNT.
        if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
            return;
        // The receipt shares this recomputation, so its QTY and AMOUNT also come from
        // po_recompute_line with conversion_factor.
        po_recompute_line(line, conversion_factor);
        s.SetLine(QStringLiteral("QTY"), line.Qty);
        s.SetLine(QStringLiteral("AMOUNT"), line.Amount);
    };
    return d;
}

const TDocumentDefinition &po_document()
{
    // The lambda runs on the first call only; later calls return the same object.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d =
            vendor_item_document(QStringLiteral("PO"), QStringLiteral("PO"), QStringLiteral("单位"));
        d.NumberCaption = QStringLiteral("订单编号");
        // The dataset name and table, then "field;type;size" triples, then the key as "field;type"
        // pairs: KEYNO and VTXNO for the header, KEYNO and ISEQ for the lines.
        d.HeaderTable.Dataset = {
            "cds_poh", "poh",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "VENDORID;ftString;15;VENDORCNAME;ftString;120;DTLSUMAMT;ftFloat;0;"
            "OTAMT;ftFloat;0;ALLAMT;ftFloat;0;PAIDAMT;ftFloat;0;REMARK;ftString;120;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;VTXNO;ftString;"};
        d.LineTable.Dataset = {"cds_pol", "pol",
                               "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                               "GUIGE;ftString;60;WHUNITNO;ftString;15;WHVNO;ftString;15;WHCNAME;ftString;60;"
                               "PICI;ftString;60;UNITQTY;ftFloat;0;UNITNO;ftString;15;UNITNAME;ftString;60;"
                               "QTY;ftFloat;0;USEQTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;"
                               "PRODDATE;ftDateTime;0;BUYUSER;ftString;40;SOURCENO;ftString;15;"
                               "REMARK;ftString;120;STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;"
                               "FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                               "KEYNO;ftString;ISEQ;ftInteger;"};
        // 16 titles, paired by position with the 16 GridColumns entries.
        d.GridTitles = QStringLiteral("序号,物品编号,物品名称,规格,批次,订单数量,订单单位,单位名称,来货数量,"
                                      "预计来货日期,采购人,备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,PICI:50,UNITQTY,UNITNO:80,"
                           "UNITNAME:80,USEQTY,PRODDATE,BUYUSER:60,remark:60,firststaff,firstupdate,"
                           "laststaff,lastupdate");
        // The inherited initializer is copied before NewLineValues is replaced, and it runs first,
        // so the fields set here override what it set.
        const auto common = d.NewLineValues;
        d.NewLineValues = [common](TDocumentSession &s) {
            common(s);
            // PRODDATE carries the order's expected arrival date and defaults to tomorrow's
            // midnight.
            s.SetLine(QStringLiteral("PRODDATE"), day(QDate::currentDate().addDays(1)));
            s.SetLine(QStringLiteral("WHVNO"), QString());
            s.SetLine(QStringLiteral("WHCNAME"), QString());
        };
        d.CheckLine = [](TDocumentSession &s) {
            TPoLineValues line;
            read_line(s, line);
            // asDate, not asDateTime as on the receipt, so po_check_line sees the day only.
            line.ProdDate = s.Lines().FieldByName(QStringLiteral("PRODDATE"))->asDate();
            run_item_line_checks(
                s, line, [](TPoLineValues &l) { po_check_line(l, QDate::currentDate(), conversion_factor); });
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            po_check_line_delete(s.LineFloat(QStringLiteral("USEQTY")));
        };
        d.CheckHeader = [](TDocumentSession &s) {
            // Today is read at each check, so a screen left open past midnight checks against the
            // new day.
            po_check_header(s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
                            QDate::currentDate(), QStringLiteral("下单日期"),
                            s.HeaderTrimmed(QStringLiteral("VENDORID")),
                            s.HeaderFloat(QStringLiteral("PAIDAMT")), s.HeaderTotal());
        };
        return d;
    }();
    return d;
}

const TDocumentDefinition &stockin_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d =
            vendor_item_document(QStringLiteral("STOCKIN"), QStringLiteral("SI"), QStringLiteral("进货单位"));
        d.NumberCaption = QStringLiteral("进货编号");
        d.SavedMessage = QStringLiteral("保存成功,进货编号是 [ %1 ] !");
        // Appended to the item and unit lookups from vendor_item_document, so a receipt line has
        // three lookups.
        d.Lookups << basic_code_lookup(QStringLiteral("WHVNO"), true, QStringLiteral("存放仓库"),
                                       kWarehouseTypeKey, QStringLiteral("仓库编号"),
                                       QStringLiteral("WHCNAME"));
        d.HeaderTable.Dataset = {
            "cds_stockinh", "stockinh",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "VENDORID;ftString;15;VENDORCNAME;ftString;120;DTLSUMAMT;ftFloat;0;"
            "OTAMT;ftFloat;0;ALLAMT;ftFloat;0;PAIDAMT;ftFloat;0;REMARK;ftString;120;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;VTXNO;ftString;"};
        // Same header layout as poh; the lines add ENDDATE, WHLKEYNO, POVTXNO and POSOURCENO to
        // pol's fields.
        d.LineTable.Dataset = {
            "cds_stockinl", "stockinl",
            "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
            "GUIGE;ftString;60;WHUNITNO;ftString;15;WHVNO;ftString;15;WHCNAME;ftString;60;"
            "PICI;ftString;60;UNITQTY;ftFloat;0;UNITNO;ftString;15;UNITNAME;ftString;60;"
            "QTY;ftFloat;0;USEQTY;ftFloat;0;UNITPRICE;ftFloat;0;AMOUNT;ftFloat;0;"
            "PRODDATE;ftDateTime;0;ENDDATE;ftDateTime;0;BUYUSER;ftString;40;"
            "SOURCENO;ftString;15;WHLKEYNO;ftString;15;REMARK;ftString;120;STATUS;ftString;1;"
            "FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;LASTUPDATE;ftDateTime;0;"
            "LASTSTAFF;ftString;10;POVTXNO;ftString;15;POSOURCENO;ftString;15",
            "KEYNO;ftString;ISEQ;ftInteger;"};
        // The stock layer of a line is keyed by the line's own key.
        d.LineKeyCopies = {QStringLiteral("WHLKEYNO")};
        d.ImportSource = QStringLiteral("SELPO");
        d.ImportHint = QStringLiteral("从采购订单中导入订单数据");
        // 19 titles, paired by position with the 19 GridColumns entries.
        d.GridTitles =
            QStringLiteral("序号,物品编号,物品名称,规格,批次,进货数量,数量单位,单位名称,已用数量,有效期至,"
                           "存放仓库,采购人,备注,订单编号,订单来源,输入人,输入日期,修改人,修改日期");
        d.GridColumns =
            QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,PICI:50,UNITQTY,UNITNO:80,"
                           "UNITNAME:80,USEQTY,ENDDATE:80,WHVNO:60,BUYUSER:60,remark:60,POVTXNO:70,"
                           "POSOURCENO:70,firststaff,firstupdate,laststaff,lastupdate");
        const auto common = d.NewLineValues;
        d.NewLineValues = [common](TDocumentSession &s) {
            // Today is read once, so PRODDATE and ENDDATE, 3650 days apart, come from the same day
            // even across midnight.
            const QDate today = QDate::currentDate();
            common(s);
            s.SetLine(QStringLiteral("PRODDATE"), day(today));
            s.SetLine(QStringLiteral("ENDDATE"), day(today.addDays(3650)));
            // A typed line starts with no order links; an empty POSOURCENO is what exempts it from
            // the import limit in stockin_check_line.
            s.SetLine(QStringLiteral("POVTXNO"), QString());
            s.SetLine(QStringLiteral("POSOURCENO"), QString());
        };
        d.CheckLine = [](TDocumentSession &s) {
            TStockinLineValues line;
            read_line(s, line);
            TdbOClientDataset &l = s.Lines();
            line.WhVno = s.LineTrimmed(QStringLiteral("WHVNO"));
            line.ProdDate = l.FieldByName(QStringLiteral("PRODDATE"))->asDateTime();
            line.EndDate = l.FieldByName(QStringLiteral("ENDDATE"))->asDateTime();
            line.PoSourceNo = s.LineTrimmed(QStringLiteral("POSOURCENO"));
            // An imported line can be lowered, not raised above the quantity it had when its edit began.
            if (!line.PoSourceNo.isEmpty() && s.LineMode() == TDocumentSession::lmEdit)
                line.ImportMaxQty = l.FieldByName(QStringLiteral("QTY"))->oldValue().toDouble();
            run_item_line_checks(s, line, [](TStockinLineValues &v) {
                stockin_check_line(v, QDate::currentDate(), conversion_factor);
            });
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            stockin_check_line_delete(s.LineFloat(QStringLiteral("USEQTY")));
        };
        d.CheckHeader = [](TDocumentSession &s) {
            stockin_check_header(s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate(),
                                 s.StoredHeader(QStringLiteral("BOOKDATE")).toDate(), QDate::currentDate(),
                                 s.HeaderTrimmed(QStringLiteral("VENDORID")),
                                 s.HeaderFloat(QStringLiteral("PAIDAMT")), s.HeaderTotal(),
                                 [](const QDate &date) { return is_month_locked(date); });
        };
        return d;
    }();
    return d;
}
