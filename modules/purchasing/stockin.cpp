#include "modules/purchasing/stockin.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/purchasing/selpo.h"
#include "modules/purchasing/goods_receipt_rules.h"
#include "modules/purchasing/open_po_lines_rules.h"
#include "modules/purchasing/purchase_documents_rules.h"

#include <memory>

namespace {

Tfrm_zitemdocument::TCaptions stockin_captions()
{
    Tfrm_zitemdocument::TCaptions c;
    c.BookDate = QStringLiteral("进货日期");
    c.UnitQty = QStringLiteral("进货数量");
    c.UseQty = QStringLiteral("已用数量");
    c.ProdDate = QStringLiteral("生产日期");
    c.UnitPrice = QStringLiteral("进货单价");
    // The receipt shows its total only; the sum of the lines, other charges and payments stay hidden.
    c.ShowDtlSum = false;
    c.ShowAllAmt = true;
    return c;
}

} // namespace

Tfrm_stockin::Tfrm_stockin(QWidget *parent)
    : Tfrm_docvendoritem(stockin_document(), stockin_captions(), parent)
{
    setWindowTitle(QStringLiteral("采购入库"));
    Edit_ALLAMT->setEnabled(false);
    // The warehouse (the definition's lookup) under the item, the end date beside the production date.
    QWidget *l = P_Detail;
    LayoutLines({{lbl_WHNO = LookupLabel("WHVNO"), Lookup_WHVNO = LookupBox("WHVNO"),
                  Edit_WHCNAME = ShownField(l, "Edit_WHCNAME", "WHCNAME")}},
                {"有效期至", Edit_ENDDATE = DateField(l, "Edit_ENDDATE", "ENDDATE")});
}

Tfrm_stockin::~Tfrm_stockin() = default;

void Tfrm_stockin::SetLineEditorsEnabled(bool on)
{
    Tfrm_docvendoritem::SetLineEditorsEnabled(on);
    Lookup_WHVNO->setEnabled(on);
    Edit_ENDDATE->setEnabled(on);
}

void Tfrm_stockin::LineEditStarted()
{
    // A stored line keeps its item and warehouse: its stock layer is booked there.
    Lookup_ITEMNO->setEnabled(false);
    Lookup_WHVNO->setEnabled(false);
    if (stockin_price_locked(field_number(ds_qxl, "USEQTY")))
        Edit_UNITPRICE->setEnabled(false);
    Edit_LREMARK->setFocus();
}

std::unique_ptr<Tfrm_zSelItem> Tfrm_stockin::MakeImportPicker()
{
    return std::make_unique<Tfrm_SelPO>(ds_qxl, this);
}

void Tfrm_stockin::ImportStarting(Tfrm_zSelItem &picker)
{
    picker.SelCondition = stockin_vendor_condition(field_trimmed(ds_qxh, "VENDORID"));
}

void Tfrm_stockin::LookupPicked(const QString &name)
{
    // A picked item brings its warehouse.
    if (name == QLatin1String("ITEMNO"))
        Lookup_WHVNO->Refresh();
}

#include "moc_stockin.cpp"
