/*
 * Sales order screen that takes its document and captions from so_document and so_captions and
 * lays out its lines. It guards each line with its delivered quantity USEQTY: editing a delivered
 * line disables the item lookup, and deleting a line goes through so_check_line_delete first.
 */
#include "modules/sales/so.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/sales/sales_documents_rules.h"
#include "modules/sales/sales_order_delivery_rules.h"

#include <QLabel>
#include <QLineEdit>

namespace {

Tfrm_zitemdocument::TCaptions so_captions()
{
    Tfrm_zitemdocument::TCaptions c;
    c.BookDate = QStringLiteral("订单日期");
    c.UnitQty = QStringLiteral("订单数量");
    c.UseQty = QStringLiteral("送货数量");
    c.UnitPrice = QStringLiteral("单价");
    // The order shows the sum of its lines only.
    c.ShowDtlSum = true;
    return c;
}

} // namespace

Tfrm_so::Tfrm_so(QWidget *parent)
    : Tfrm_docsalesitem(so_document(), so_captions(), parent)
{
    setWindowTitle(QStringLiteral("销售订单"));
    LayoutSalesLines();
}

Tfrm_so::~Tfrm_so() = default;

void Tfrm_so::LineEditStarted()
{
    // A line with deliveries keeps its item; its price stays open.
    if (so_line_delivered(field_number(ds_qxl, "USEQTY")))
        Lookup_ITEMNO->setEnabled(false);
    // Focus goes to the line remark whether or not the item lookup was disabled.
    Edit_LREMARK->setFocus();
}

void Tfrm_so::CheckDeleteFirst()
{
    so_check_line_delete(field_number(ds_qxl, "USEQTY"));
}

#include "moc_so.cpp"
