#include "modules/purchasing/po.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/purchasing/purchase_order_rules.h"
#include "modules/purchasing/purchase_documents_rules.h"

namespace {

Tfrm_zitemdocument::TCaptions po_captions()
{
    Tfrm_zitemdocument::TCaptions c;
    c.BookDate = QStringLiteral("下单日期");
    c.UnitQty = QStringLiteral("订单数量");
    c.UseQty = QStringLiteral("来货数量");
    c.ProdDate = QStringLiteral("预计来货日期");
    c.UnitPrice = QStringLiteral("单价");
    // Other charges, paid and total amounts are not used on the purchase order.
    c.ShowDtlSum = true;
    return c;
}

} // namespace

Tfrm_po::Tfrm_po(QWidget *parent)
    : Tfrm_docvendoritem(po_document(), po_captions(), parent)
{
    setWindowTitle(QStringLiteral("采购订单"));
    LayoutLines();
    OnLeave(Edit_OTAMT, [this] { Edit_OTAMTExit(); });
}

Tfrm_po::~Tfrm_po() = default;

void Tfrm_po::LineEditStarted()
{
    // A line that has received goods keeps its item and price.
    if (po_line_has_receipts(field_number(ds_qxl, "USEQTY"))) {
        Lookup_ITEMNO->setEnabled(false);
        Edit_UNITPRICE->setEnabled(false);
    }
    Edit_LREMARK->setFocus();
}

void Tfrm_po::Edit_OTAMTExit()
{
    if (is_editing(ds_qxh))
        WriteSums();
}

#include "moc_po.cpp"
