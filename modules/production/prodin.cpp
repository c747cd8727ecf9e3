/*
 * Builds the production-from-stock editing screen on the shared product-document base. A master
 * panel holds the product, its quantity, used quantity and price, and a detail panel holds one
 * material line with a button that shows stock. Before a line is added or deleted, the header's
 * product and used quantity go to the prodin_rules checks. The product lookup stays locked once
 * lines exist or the document is stored. The stock button's figure is read from whh for the line's
 * item and warehouse.
 */
#include "modules/production/prodin.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/production/prodin_rules.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// One display format shared by every quantity and price field on this screen.
const QString kTwoDecimals = QStringLiteral(",0.00;-,0.00");

} // namespace

Tfrm_prodin::Tfrm_prodin(QWidget *parent)
    : Tfrm_docproduct(prodin_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("库存生产"));

    QWidget *h = P_Master;
    LayRows(h, {{"生产日期", Edit_BOOKDATE = DateField(h, "Edit_BOOKDATE", "BOOKDATE")},
                {LookupLabel("ITEMNOH"), Lookup_ITEMNOH = LookupBox("ITEMNOH"),
                 Edit_ITEMCNAME = ShownField(h, "Edit_ITEMCNAME", "ITEMCNAME"),
                 Edit_WHVNO = ShownField(h, "Edit_WHVNO", "WHVNO")},
                {"生产数量", Edit_QTY = NumberField(h, "Edit_QTY", "QTY", kTwoDecimals), "已用数量",
                 Edit_USEQTY = NumberField(h, "Edit_USEQTY", "USEQTY", kTwoDecimals, true)},
                {"备注", {Edit_REMARK = TextField(h, "Edit_REMARK", "REMARK"), 3}},
                {{AmountPanel(QStringLiteral("生产单价"), kTwoDecimals), 4}}});

    QWidget *l = P_Detail;
    LayRows(l, {{"序号", Edit_ISEQ = TextField(l, "Edit_ISEQ", "ISEQ")},
                {LookupLabel("ITEMNO"), Lookup_ITEMNO = LookupBox("ITEMNO"),
                 Edit_LITEMCNAME = ShownField(l, "Edit_LITEMCNAME", "ITEMCNAME"),
                 Edit_LWHVNO = ShownField(l, "Edit_LWHVNO", "WHVNO")},
                {"用料数量", Edit_LQTY = NumberField(l, "Edit_LQTY", "QTY", kTwoDecimals),
                 Btn_QueryAllQty = Button(l, "Btn_QueryAllQty", QStringLiteral("查看仓库总数"),
                                          [this] { Btn_QueryAllQtyClick(); })},
                {"备注", {Edit_LREMARK = TextField(l, "Edit_LREMARK", "REMARK"), 3}}});
    // The line number is not typed by the clerk, so its edit stays disabled.
    Edit_ISEQ->setEnabled(false);
}

Tfrm_prodin::~Tfrm_prodin() = default;

void Tfrm_prodin::Prepare_screen()
{
    Tfrm_docproduct::Prepare_screen();
    // The base's preparation runs first, so the lock set here is not undone; a stored document can
    // never change its product.
    if (OpenMode == omEdit)
        Lookup_ITEMNOH->setEnabled(false);
}

void Tfrm_prodin::SetViewMode()
{
    // Viewing a document locks the price and the product, and greys the remark.
    Edit_UNITPRICE->setEnabled(false);
    Lookup_ITEMNOH->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
}

void Tfrm_prodin::UpdateActions()
{
    // Both the lookup and the line dataset must exist before this runs; until then nothing is
    // changed.
    if (!Lookup_ITEMNOH || !ds_qxl)
        return;
    // The product of a new document can change only until its first line exists; a stored one's never.
    if (OpenMode == omNew)
        Lookup_ITEMNOH->setEnabled(!DetailShown() && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        Lookup_ITEMNOH->setEnabled(false);
}

void Tfrm_prodin::CheckNewLine()
{
    // Raises when the header has no product, or when part of the product is already used (USEQTY
    // above the tolerance).
    prodin_check_new_line(field_trimmed(ds_qxh, "ITEMNO"), field_number(ds_qxh, "USEQTY"));
}

void Tfrm_prodin::CheckDeleteLine()
{
    // A material line cannot be removed once any of the product has been used.
    prodin_check_delete_line(field_number(ds_qxh, "USEQTY"));
}

const char *Tfrm_prodin::QueryKeyField() const
{
    return "ITEMNO";
}

QString Tfrm_prodin::QueryCaption() const
{
    return QStringLiteral("库存总数=");
}

double Tfrm_prodin::QueryFigure(const QString &itemNo) const
{
    // The stock of itemNo in the warehouse of the current line, or 0 when whh has no row for the
    // pair.
    return prodin_stock(Session(), itemNo, field_trimmed(ds_qxl, "WHVNO"));
}

#include "moc_prodin.cpp"
