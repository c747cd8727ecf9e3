#include "modules/production/bomdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/kwedits.h"
#include "modules/production/bomdtl_rules.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

Tfrm_bomdtl::Tfrm_bomdtl(QWidget *parent)
    : Tfrm_productionlines(bomdtl_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("BOM表"));
    QWidget *h = P_Master;
    LayRows(h, {{lbl_ProductNo = LookupLabel("ProductNo"), Lookup_ProductNo = LookupBox("ProductNo"),
                 Edit_PRODUCTCNAME = ShownField(h, "Edit_PRODUCTCNAME", "PRODUCTCNAME"),
                 Edit_HGUIGE = ShownField(h, "Edit_HGUIGE", "GUIGE")},
                {"单位", Edit_HWHUNITNO = ShownField(h, "Edit_HWHUNITNO", "WHUNITNO")},
                {"备注", {Edit_REMARKH = TextField(h, "Edit_REMARKH", "REMARKH"), 3}}});
    // The version, the effective date and the suspension are kept with the bill but never shown.
    Edit_VERNO = TextField(h, "Edit_VERNO", "VERNO");
    lbl_EFFECTIVEDATE = new QLabel(QStringLiteral("生效日期"), h);
    Edit_EFFECTIVEDATE = DateField(h, "Edit_EFFECTIVEDATE", "EFFECTIVEDATE");
    cb_VPAUSE = new QCheckBox(QStringLiteral("停用BOM表"), h);
    cb_VPAUSE->setObjectName(QStringLiteral("cb_VPAUSE"));
    BindField(cb_VPAUSE, "VPAUSE");
    for (QWidget *w :
         std::initializer_list<QWidget *>{Edit_VERNO, lbl_EFFECTIVEDATE, Edit_EFFECTIVEDATE, cb_VPAUSE})
        w->setVisible(false);

    LayoutLines({.SeqField = "SEQNO",
                 .QtyField = "REQUIREQTY",
                 .QtyCaption = "需求数量",
                 .QtyFormat = ",0.00##;-,0.00##"});
    Edit_SEQNO = Edit_LineSeq;
    Edit_REQUIREQTY = Edit_LineQty;
}

Tfrm_bomdtl::~Tfrm_bomdtl() = default;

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
