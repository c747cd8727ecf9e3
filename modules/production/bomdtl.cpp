#include "modules/production/bomdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/production/bomdtl_rules.h"
#include "modules/production/production_controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

Tfrm_productionlines::TLineFields bill_lines()
{
    Tfrm_productionlines::TLineFields f;
    f.SeqField = QStringLiteral("SEQNO");
    f.QtyField = QStringLiteral("REQUIREQTY");
    f.QtyCaption = QStringLiteral("需求数量");
    f.QtyFormat = QStringLiteral(",0.00##;-,0.00##");
    f.RemarkLength = 60;
    return f;
}

const TDocumentDefinition &bill_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = bomdtl_document();
        d.SavedMessage = QStringLiteral("BOM 保存成功 !");
        // The product (columns: productno, cname, unitvno, guige, unitcname) after the lines' items.
        TDocumentLookup product = production_item_lookup(
            QStringLiteral("PRODUCTNO"), false, QStringLiteral("ProductNo"), QStringLiteral("产品信息"),
            QStringLiteral("产品编号"), QStringLiteral("产品名称"), bomdtl_product_list_sql());
        product.Fills = {{QStringLiteral("PRODUCTCNAME"), 1, false},
                         {QStringLiteral("GUIGE"), 3, false},
                         {QStringLiteral("WHUNITNO"), 2, false}};
        d.Lookups = {Tfrm_productionlines::LineItemLookup(), product};
        return d;
    }();
    return d;
}

} // namespace

Tfrm_bomdtl::Tfrm_bomdtl(QWidget *parent)
    : Tfrm_productionlines(bill_document(), bill_lines(), parent)
{
    setWindowTitle(QStringLiteral("BOM表"));
    // A bill has no number.
    lbl_VTXNO->setVisible(false);
    Edit_VTXNO->setVisible(false);

    auto *header = new QGridLayout;
    lbl_ProductNo = LookupLabel(QStringLiteral("ProductNo"));
    Lookup_ProductNo = LookupBox(QStringLiteral("ProductNo"));
    Edit_PRODUCTCNAME = line_edit(P_Master, "Edit_PRODUCTCNAME");
    set_show_only(Edit_PRODUCTCNAME);
    Edit_HGUIGE = line_edit(P_Master, "Edit_HGUIGE");
    set_show_only(Edit_HGUIGE);
    Edit_HWHUNITNO = line_edit(P_Master, "Edit_HWHUNITNO");
    set_show_only(Edit_HWHUNITNO);
    Edit_VERNO = line_edit(P_Master, "Edit_VERNO");
    Edit_VERNO->setVisible(false);
    lbl_EFFECTIVEDATE = new QLabel(QStringLiteral("生效日期"), P_Master);
    lbl_EFFECTIVEDATE->setVisible(false);
    Edit_EFFECTIVEDATE = date_edit(P_Master, "Edit_EFFECTIVEDATE");
    Edit_EFFECTIVEDATE->setVisible(false);
    cb_VPAUSE = new QCheckBox(QStringLiteral("停用BOM表"), P_Master);
    cb_VPAUSE->setObjectName(QStringLiteral("cb_VPAUSE"));
    cb_VPAUSE->setVisible(false);
    Edit_REMARKH = line_edit(P_Master, "Edit_REMARKH", 60);
    header->addWidget(lbl_ProductNo, 0, 0);
    header->addWidget(Lookup_ProductNo, 0, 1);
    header->addWidget(Edit_PRODUCTCNAME, 0, 2);
    header->addWidget(Edit_HGUIGE, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("单位"), P_Master), 1, 0);
    header->addWidget(Edit_HWHUNITNO, 1, 1);
    // the version, the effective date and the suspension are kept but never shown: they take no room
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_REMARKH, 2, 1, 1, 3);
    stretch_editor_columns(header);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    Edit_SEQNO = Edit_LineSeq;
    Edit_REQUIREQTY = Edit_LineQty;
    LayoutLines();
}

Tfrm_bomdtl::~Tfrm_bomdtl() = default;

void Tfrm_bomdtl::BindControls()
{
    bind_field(Edit_PRODUCTCNAME, ds_qxh, QStringLiteral("PRODUCTCNAME"));
    bind_field(Edit_HGUIGE, ds_qxh, QStringLiteral("GUIGE"));
    bind_field(Edit_HWHUNITNO, ds_qxh, QStringLiteral("WHUNITNO"));
    bind_field(Edit_VERNO, ds_qxh, QStringLiteral("VERNO"));
    bind_field(Edit_EFFECTIVEDATE, ds_qxh, QStringLiteral("EFFECTIVEDATE"));
    bind_field(cb_VPAUSE, ds_qxh, QStringLiteral("VPAUSE"));
    bind_field(Edit_REMARKH, ds_qxh, QStringLiteral("REMARKH"));

    Tfrm_productionlines::BindControls();
}

void Tfrm_bomdtl::SetViewMode()
{
    Lookup_ProductNo->setEnabled(false);
    Edit_EFFECTIVEDATE->setEnabled(false);
    Edit_REMARKH->setStyleSheet(kGrey);
}

void Tfrm_bomdtl::UpdateActions()
{
    // The product of a new bill can change only until its first line exists; a stored bill's never.
    if (OpenMode == omNew)
        Lookup_ProductNo->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        Lookup_ProductNo->setEnabled(false);
}

void Tfrm_bomdtl::LineEditStarted()
{
    // A line keeps its component; another component is a new line.
    Lookup_ITEMNO->setEnabled(false);
    Edit_REQUIREQTY->setFocus();
}

QWidget *Tfrm_bomdtl::HeaderRemarkEdit() const
{
    return Edit_REMARKH;
}

#include "moc_bomdtl.cpp"
