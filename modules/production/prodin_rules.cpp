/*
 * Window-free rules for production from stock: SQL builders for the lookups and the stock probe,
 * checks that raise errors, and the two document definitions. Each new material line is tested
 * against the stock of its item in its warehouse. The test uses a running total kept in the
 * session under a key that joins item and warehouse. The save tests every such key again.
 * prodin_document connects the checks to the document's callbacks, and prodin_screen_document
 * copies it and adds the captions and lookups.
 */
#include "modules/production/prodin_rules.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/remote_query.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "modules/lines/item_lines.h"
#include "modules/production/product_rules.h"

namespace {

// Item and warehouse inside one running-total key.
const QChar kKeySeparator = QLatin1Char('\x1f');

// The first part of a running-total key: the key for item A in warehouse W1 gives A here and W1
// from warehouse_of.
QString item_of(const QString &key)
{
    return key.section(kKeySeparator, 0, 0);
}

QString warehouse_of(const QString &key)
{
    return key.section(kKeySeparator, 1, 1);
}

} // namespace

QString prodin_stock_key(const QString &itemNo, const QString &whVno)
{
    // Both parts are trimmed, so the same item and warehouse always share one running total, even
    // when typed with spaces.
    return itemNo.trimmed() + kKeySeparator + whVno.trimmed();
}

QString prodin_product_list_sql()
{
    // Items whose status is 'X' are left out; the product lookup fills ITEMCNAME and WHVNO from
    // the second and third columns.
    return QStringLiteral(
        "select b.itemno,b.cname,b.whvno from qxitem b where b.status<>'X' order by b.itemno ");
}

QString prodin_stock_list_sql()
{
    // Only rows whose quantity exceeds the database's QTY_TOL() are offered, so an exhausted stock
    // row cannot be chosen.
    return QStringLiteral(
        " select b.itemno,b.cname,h.whvno,round(h.qty,4) qty from whh h inner join qxitem b on"
        " h.itemno=b.itemno where h.qty>QTY_TOL() and  b.status<>'X' order by b.itemno,h.whvno ");
}

QString prodin_stock_sql(const QString &itemNo, const QString &whVno)
{
    // prodin_stock reads only the first field of the first row this returns.
    return QStringLiteral("select qty from whh where itemno=") + quoted_str(itemNo)
           + QStringLiteral(" and whvno=") + quoted_str(whVno);
}

QString prodin_saved_line_sql(const QString &sourceNo)
{
    // Finds the saved line carrying the SOURCENO a new line received, so a deleted line can be
    // told apart from one that was never stored.
    return QStringLiteral(" select KEYNO from ProdL where SOURCENO=") + quoted_str(sourceNo);
}

void prodin_check_new_line(const QString &productNo, double headerUseQty)
{
    // The product is checked first, so a document without a product reports that before the used
    // quantity.
    prodin_check_line_allowed(productNo);
    if (headerUseQty > qty_tolerance)
        raise_error(QStringLiteral("错误:生产物品的已用数量大于0,不能新增用料了!"));
}

void prodin_check_line_allowed(const QString &productNo)
{
    if (productNo.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:生产的物品不能为空,请先输入生产物品 !"));
}

void prodin_check_line(const TProdinLineValues &line)
{
    // A line needs both an item number and its name.
    if (line.ItemNo.trimmed().isEmpty() || line.ItemCName.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:物品不能为空 !"));
    // A product cannot be made from itself.
    if (line.ItemNo.trimmed() == line.ProductNo.trimmed())
        raise_error(QStringLiteral("错误:原料物品不能和生产物品相同 !"));
    // a line of 0 takes nothing out of stock
    if (line.Qty < -qty_tolerance)
        raise_error(QStringLiteral("错误:用料数量不能小于 0 !"));
    // The warehouse is required because the stock key and the stock probe both depend on it.
    if (line.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:仓库编号不能为空 !"));
}

void prodin_check_stock_qty(const QString &itemNo, double qty, double stock)
{
    if (itemNo.trimmed().isEmpty())
        raise_error(QStringLiteral("检查库存数量出错,物品编号不能为空!"));
    // The tolerance lets a line take exactly the stock. For example, with 9.99 in stock, 9.99
    // passes and 10 fails, provided 0.01 exceeds the tolerance.
    if (qty - stock > qty_tolerance)
        raise_error(QStringLiteral("错误:物品编号[ ") + itemNo + QStringLiteral(" ]用料数量不能大于库存数量")
                    + format_qty(stock));
}

void prodin_check_delete_line(double headerUseQty)
{
    // Once any of the product is used, the materials behind it are fixed.
    if (headerUseQty > qty_tolerance)
        raise_error(QStringLiteral("错误:生产物品的已用数量大于0,不能删除用料信息!"));
}

void prodin_check_header(const TProdinHeaderValues &h, const QDate &today,
                         const std::function<bool(const QDate &)> &monthLocked)
{
    check_book_date(h.BookDate, today, QStringLiteral("生产日期"));
    if (h.UnitPrice < -qty_tolerance)
        raise_error(QStringLiteral("错误:生产单价不能小于 0 !"));
    if (h.ItemNo.trimmed().isEmpty() || h.ItemCName.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:生产的物品不能为空 !"));
    // The product is booked into its warehouse; without one the database refuses the document.
    if (h.WhVno.trimmed().isEmpty())
        raise_error(QStringLiteral("错误:生产物品的仓库不能为空 !"));
    // a production of 0 is stored: the database keeps a layer of 0 for it, raised when the quantity is
    if (h.Qty < -qty_tolerance)
        raise_error(QStringLiteral("错误:生产数量不能小于 0 !"));
    // The product cannot be made in a smaller amount than has already been used: a quantity of 5
    // with 6 used is refused.
    if (h.UseQty - h.Qty > qty_tolerance)
        raise_error(QStringLiteral("错误:生产数量不能小于已用数量 !"));
    // A production must consume at least one material line.
    if (h.LineCount == 0)
        raise_error(QStringLiteral("错误:生产物料不能为空,下面的表格中至少要有一条数据 !"));
    // The month lock is checked last; a new document passes an invalid stored date.
    check_month_open(h.BookDate, h.StoredBookDate, monthLocked);
}

double prodin_stock(const TDocumentSession &s, const QString &itemNo, const QString &whVno)
{
    // A local probe dataset borrows the header's OnDataDone handler and queries over the header's
    // connection.
    TdbOClientDataset probe;
    probe.OnDataDone = s.Header().OnDataDone;
    run_remote_query(s.Header().Connection(), QStringLiteral("MetaSql"), &probe,
                     prodin_stock_sql(itemNo, whVno));
    // No whh row counts as 0 stock, so any quantity above the tolerance then fails.
    return probe.IsEmpty() ? 0.0 : probe.Field(0)->asFloat();
}

void prodin_check_stock(const TDocumentSession &s, const QString &key, double qty)
{
    // "ALL" retests every running key against its own total; the qty argument is not used in that
    // case.
    if (key == QLatin1String("ALL")) {
        for (const QString &k : running_keys(s))
            prodin_check_stock(s, k, running_total(s, k));
        return;
    }
    const QString item = item_of(key);
    // An empty item raises the empty-item error here, so no stock query is run for it.
    if (item.isEmpty())
        prodin_check_stock_qty(item, qty, 0);
    prodin_check_stock_qty(item, qty, prodin_stock(s, item, warehouse_of(key)));
}

const TDocumentDefinition &prodin_document()
{
    // Built once, on first use, and shared by every later caller.
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d;
        d.ProgramId = QStringLiteral("PRODIN");
        d.Prefix = QStringLiteral("PR");
        d.HeaderTable.Dataset = {
            "cds_prodH", "prodH",
            "KEYNO;ftString;15;PREFIXID;ftString;3;VTXNO;ftString;15;BOOKDATE;ftDateTime;0;"
            "ITEMNO;ftString;15;ITEMCNAME;ftString;120;QTY;ftFloat;0;USEQTY;ftFloat;0;"
            "WHVNO;ftString;15;UNITPRICE;ftFloat;0;amount;ftFloat;0;REMARK;ftString;120;"
            "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
            "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
            "KEYNO;ftString;VTXNO;ftString;"};
        d.LineTable.Dataset = {"cds_prodL", "prodl",
                               "KEYNO;ftString;15;ISEQ;ftInteger;0;ITEMNO;ftString;15;ITEMCNAME;ftString;120;"
                               "QTY;ftFloat;0;WHVNO;ftString;15;REMARK;ftString;120;SOURCENO;ftString;15;"
                               "STATUS;ftString;1;FIRSTUPDATE;ftDateTime;0;FIRSTSTAFF;ftString;10;"
                               "LASTUPDATE;ftDateTime;0;LASTSTAFF;ftString;10",
                               "KEYNO;ftString;ISEQ;ftInteger;"};
        d.HeaderItemField = QStringLiteral("ITEMNO");
        // The lines carry no amounts; the header's AMOUNT is computed in CheckHeader instead.
        d.LineAmountField.clear();
        d.LineSumField.clear();
        d.OtherAmountField.clear();
        d.TotalField.clear();
        d.GridTitles =
            QStringLiteral("序号,物品编号,物品名称,用料数量,仓库编号,备注,输入人,输入日期,修改人,修改日期");
        d.GridColumns = QStringLiteral("iseq:40,itemno:70,itemcname:100,qty:60,whvno,remark:60,firststaff,"
                                       "firstupdate,laststaff,lastupdate");
        // A new document starts with no product or warehouse and zero quantity, price and amount.
        d.NewHeaderValues = [](TDocumentSession &s) {
            for (const char *f : {"UNITPRICE", "AMOUNT", "QTY"})
                s.SetHeader(QString::fromLatin1(f), 0.0);
            for (const char *f : {"ITEMNO", "ITEMCNAME", "WHVNO"})
                s.SetHeader(QString::fromLatin1(f), QString());
        };
        d.NewLineValues = [](TDocumentSession &s) {
            s.SetLine(QStringLiteral("ITEMNO"), QString());
            s.SetLine(QStringLiteral("REMARK"), QString());
        };
        d.CheckLineAllowed = [](TDocumentSession &s) {
            prodin_check_line_allowed(s.HeaderTrimmed(QStringLiteral("ITEMNO")));
        };
        d.CheckLine = [](TDocumentSession &s) {
            // Only new lines are tested and counted, so each line's quantity enters its running
            // total once.
            if (s.LineMode() != TDocumentSession::lmNew)
                return; // a confirmed material line keeps its item, warehouse and quantity
            TProdinLineValues line;
            line.ItemNo = s.LineTrimmed(QStringLiteral("ITEMNO"));
            line.ItemCName = s.LineTrimmed(QStringLiteral("ITEMCNAME"));
            line.WhVno = s.LineTrimmed(QStringLiteral("WHVNO"));
            line.ProductNo = s.HeaderTrimmed(QStringLiteral("ITEMNO"));
            line.Qty = s.LineFloat(QStringLiteral("QTY"));
            prodin_check_line(line);
            const QString key = prodin_stock_key(line.ItemNo, line.WhVno);
            // The line is tested together with what this session has already taken. For example,
            // with 3 taken and a line of 2, 5 is compared with the stock; rounding to 4 places
            // keeps float drift out of the comparison.
            prodin_check_stock(s, key, round_to(4, running_total(s, key) + line.Qty));
            // The total grows only after the test passes, since a failed test raises before this
            // line.
            add_running_total(s, key, line.Qty);
            // A fresh SOURCENO marks the line so prodin_saved_line_sql can later find it once
            // stored.
            s.SetLine(QStringLiteral("SOURCENO"), next_key_no(QStringLiteral("genno")));
        };
        d.CheckDeleteLine = [](TDocumentSession &s) {
            prodin_check_delete_line(s.HeaderFloat(QStringLiteral("USEQTY")));
            // A line never stored gives its quantity back to the running total of its item and
            // warehouse.
            release_deleted_material(s,
                                     prodin_stock_key(s.LineTrimmed(QStringLiteral("ITEMNO")),
                                                      s.LineTrimmed(QStringLiteral("WHVNO"))),
                                     prodin_saved_line_sql);
        };
        d.CheckHeader = [](TDocumentSession &s) {
            TProdinHeaderValues h;
            h.BookDate = s.Header().FieldByName(QStringLiteral("BOOKDATE"))->asDate();
            h.StoredBookDate = s.StoredHeader(QStringLiteral("BOOKDATE")).toDate();
            h.UnitPrice = s.HeaderFloat(QStringLiteral("UNITPRICE"));
            h.ItemNo = s.HeaderTrimmed(QStringLiteral("ITEMNO"));
            h.ItemCName = s.HeaderTrimmed(QStringLiteral("ITEMCNAME"));
            h.WhVno = s.HeaderTrimmed(QStringLiteral("WHVNO"));
            h.Qty = s.HeaderFloat(QStringLiteral("QTY"));
            h.UseQty = s.HeaderFloat(QStringLiteral("USEQTY"));
            // The number of material lines, checked against zero by prodin_check_header.
            h.LineCount = s.Lines().RecordCount();
            prodin_check_header(h, QDate::currentDate(),
                                [](const QDate &date) { return is_month_locked(date); });
            // After the header checks, every running total is compared again with stock read now,
            // not with the figure seen when the line was added.
            prodin_check_stock(s, QStringLiteral("ALL"), 0);
            // AMOUNT is written only after every check has passed.
            s.SetHeader(QStringLiteral("AMOUNT"), production_amount(h.Qty, h.UnitPrice));
        };
        return d;
    }();
    return d;
}

// The document with its two lists, both reloaded by a click on their caption whatever the state.
const TDocumentDefinition &prodin_screen_document()
{
    static const TDocumentDefinition d = [] {
        // A copy of the plain document, with captions and the two lookups added for the screen.
        TDocumentDefinition d = prodin_document();
        d.NumberCaption = QStringLiteral("生产编号");
        d.SavedMessage = QStringLiteral("保存成功,生产编号是 [ %1 ] !");
        // columns: itemno, cname, whvno
        TDocumentLookup product;
        product.Field = QStringLiteral("ITEMNO");
        product.Name = QStringLiteral("ITEMNOH");
        product.Caption = QStringLiteral("生产物品");
        product.Sql = prodin_product_list_sql();
        product.Columns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                           {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                           {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        // Choosing a product fills the header's name and warehouse from the chosen row.
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false}, {QStringLiteral("WHVNO"), 2, false}};
        product.ReloadWhenDisabled = true;
        // columns: itemno, cname, the stock row's warehouse, its quantity
        TDocumentLookup stock;
        stock.Field = QStringLiteral("ITEMNO");
        // This lookup fills the current material line rather than the header, including its
        // warehouse and quantity.
        stock.OnLines = true;
        stock.Caption = QStringLiteral("原料物品");
        stock.Sql = prodin_stock_list_sql();
        stock.Columns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                         {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                         {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                         {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        stock.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                       {QStringLiteral("WHVNO"), 2, false},
                       {QStringLiteral("QTY"), 3, true}};
        stock.ReloadWhenDisabled = true;
        d.Lookups = {product, stock};
        return d;
    }();
    return d;
}
