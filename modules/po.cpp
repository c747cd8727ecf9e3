/*
 * The purchase order window: shared captions, grid columns and the header and line datasets from
 * dm_master1 are set up here, and every decision is handed to the window-free functions of
 * po_rules. A line check reads the editors into a TPoLineValues and runs po_check_line through
 * RunLineChecks. A header check tests date, vendor and paid amount against HeaderTotal() and only
 * then stores that total in ALLAMT. The received quantity USEQTY is only read, to lock a line's
 * item and price and to refuse deleting it.
 */
#include "modules/po.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/po_rules.h"

#include <QDate>
#include <QLabel>

namespace {

Tfrm_docvendoritem::TCaptions po_captions()
{
    Tfrm_docvendoritem::TCaptions c;
    c.BookDate = QStringLiteral("下单日期");
    c.UnitQty = QStringLiteral("订单数量");
    c.UnitNo = QStringLiteral("单位");
    c.UseQty = QStringLiteral("来货数量");
    c.ProdDate = QStringLiteral("预计来货日期");
    c.UnitPrice = QStringLiteral("单价");
    // Other charges, paid and total amounts are not used on the purchase order.
    c.ShowDtlSum = true;
    return c;
}

} // namespace

Tfrm_po::Tfrm_po(QWidget *parent) : Tfrm_docvendoritem(po_captions(), parent)
{
    setWindowTitle(QStringLiteral("采购订单"));
    lbl_VTXNO->setText(QStringLiteral("订单编号"));
    LayoutLines();
    // Leaving Edit_OTAMT refreshes ALLAMT through Edit_OTAMTExit, so the shown total follows the
    // typed amount before the save.
    connect(Edit_OTAMT, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_OTAMTExit(); }));
}

Tfrm_po::~Tfrm_po() = default;

void Tfrm_po::BindDataSets()
{
    ds_qxh = dm_master1->cds_poh;
    ds_qxl = dm_master1->cds_pol;
}

void Tfrm_po::SetGridColumns()
{
    // Titles and field entries pair by position, 16 of each, so a column is added or removed in
    // both strings at the same place.
    setup_grid_columns(grid_detail,
                       QStringLiteral("序号,物品编号,物品名称,规格,批次,订单数量,订单单位,单位名称,来货数量,预计来货日期,"
                                      "采购人,备注,输入人,输入日期,修改人,修改日期"),
                       QStringLiteral("ISEQ:40,ITEMNO:70,ITEMCNAME:100,GUIGE:50,PICI:50,UNITQTY,UNITNO:80,"
                                      "UNITNAME:80,USEQTY,PRODDATE,BUYUSER:60,remark:60,firststaff,firstupdate,"
                                      "laststaff,lastupdate"),
                       QStringLiteral("iseq"));
}

void Tfrm_po::NewLineValues()
{
    Tfrm_docvendoritem::NewLineValues();
    // The expected arrival defaults to tomorrow at midnight, e.g. opened on the 10th gives the
    // 11th 00:00, which po_check_line accepts because it refuses only days before today.
    set_field(ds_qxl, "PRODDATE", QDateTime(QDate::currentDate().addDays(1), QTime()));
    set_field(ds_qxl, "WHVNO", QString());
    set_field(ds_qxl, "WHCNAME", QString());
}

void Tfrm_po::LineEditStarted()
{
    // A line that has received goods keeps its item and price.
    if (po_line_has_receipts(field_float(ds_qxl, "USEQTY"))) {
        Lookup_ITEMNO->setEnabled(false);
        Edit_UNITPRICE->setEnabled(false);
    }
    Edit_LREMARK->setFocus();
}

void Tfrm_po::CheckLine()
{
    TPoLineValues line;
    ReadLineValues(line);
    // PRODDATE is taken from the line dataset after ReadLineValues, overriding whatever that
    // filled in; on success po_check_line leaves Qty and Amount set in the stock unit.
    line.ProdDate = ds_qxl->FieldByName(QStringLiteral("PRODDATE"))->asDate();
    RunLineChecks(line, [](TPoLineValues &l) { po_check_line(l, QDate::currentDate(), conversion_factor); });
}

void Tfrm_po::CheckDeleteLine()
{
    // E.g. USEQTY 3 raises the refusal quoting "3"; 0 passes and the line may go.
    po_check_line_delete(field_float(ds_qxl, "USEQTY"));
}

void Tfrm_po::CheckHeader()
{
    // raise_error stops at the first failing check, so ALLAMT is written only when all of them
    // pass.
    po_check_header(ds_qxh->FieldByName(QStringLiteral("BOOKDATE"))->asDate(), QDate::currentDate(),
                    lbl_BOOKDATE->text(), field_text(ds_qxh, "VENDORID"), field_float(ds_qxh, "PAIDAMT"),
                    HeaderTotal());
    set_field(ds_qxh, "ALLAMT", HeaderTotal());
}

QString Tfrm_po::NumberExistsSql(const QString &keyNo, const QString &number) const
{
    // The query leaves out this order's own key, so saving an order again under its own number
    // does not count as a duplicate.
    return po_number_exists_sql(keyNo, number);
}

void Tfrm_po::Edit_OTAMTExit()
{
    // Outside header editing the total is left untouched.
    if (is_editing(ds_qxh))
        set_field(ds_qxh, "ALLAMT", HeaderTotal());
}
