#include "modules/production/doc_product.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/lines/item_lines.h"
#include "modules/production/issueprod_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

Tfrm_docproduct::Tfrm_docproduct(const TDocumentDefinition &definition, QWidget *parent)
    : Tfrm_zdocument(definition, parent)
{}

Tfrm_docproduct::~Tfrm_docproduct() = default;

void Tfrm_docproduct::CreateProductEditors()
{
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    Lookup_ITEMNOH = LookupBox(QStringLiteral("ITEMNOH"));
    Edit_ITEMCNAME = line_edit(P_Master, "Edit_ITEMCNAME");
    set_show_only(Edit_ITEMCNAME);
}

void Tfrm_docproduct::CreateQuantityEditors(const QString &format)
{
    Edit_QTY = amount_edit(P_Master, "Edit_QTY");
    Edit_QTY->setDisplayFormat(format);
    Edit_USEQTY = amount_edit(P_Master, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(format);
    set_show_only(Edit_USEQTY);
}

void Tfrm_docproduct::CreateAmountPanel(const QString &priceCaption, const QString &priceFormat,
                                        const std::function<void(QHBoxLayout *)> &afterPrice)
{
    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amounts = new QHBoxLayout(P_AMT);
    amounts->setContentsMargins(0, 0, 0, 0); // the price's caption stands in line with the captions above
    Edit_UNITPRICE = amount_edit(P_AMT, "Edit_UNITPRICE");
    Edit_UNITPRICE->setDisplayFormat(priceFormat);
    amounts->addWidget(new QLabel(priceCaption, P_AMT));
    amounts->addWidget(Edit_UNITPRICE);
    if (afterPrice)
        afterPrice(amounts);
    Edit_AMOUNT = amount_edit(P_AMT, "Edit_AMOUNT");
    set_show_only(Edit_AMOUNT);
    amounts->addWidget(new QLabel(QStringLiteral("金额"), P_AMT));
    amounts->addWidget(Edit_AMOUNT);
    amounts->addStretch(1);
    for (TKWDBCurrencyEdit *e : {Edit_UNITPRICE, Edit_QTY})
        connect(e, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UnitPriceExit(); }));
}

void Tfrm_docproduct::CreateQueryButton(const QString &caption)
{
    Btn_QueryAllQty = new QToolButton(P_Detail);
    Btn_QueryAllQty->setObjectName(QStringLiteral("Btn_QueryAllQty"));
    Btn_QueryAllQty->setText(caption);
    connect(Btn_QueryAllQty, &QToolButton::clicked, this, guarded(this, [this] { Btn_QueryAllQtyClick(); }));
}

void Tfrm_docproduct::BindProductHeader()
{
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    bind_field(Edit_ITEMCNAME, ds_qxh, QStringLiteral("ITEMCNAME"));
}

void Tfrm_docproduct::ShowAmounts(bool on)
{
    P_AMT->setVisible(on);
}

QWidget *Tfrm_docproduct::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

void Tfrm_docproduct::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_LQTY, Edit_LREMARK})
        w->setEnabled(on);
    Edit_LREMARK->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_docproduct::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

void Tfrm_docproduct::LineEditStarted()
{
    // A confirmed material line keeps its source and its quantity.
    Lookup_ITEMNO->setEnabled(false);
    Edit_LQTY->setEnabled(false);
    Edit_LREMARK->setFocus();
}

void Tfrm_docproduct::btn_detailnewClick()
{
    if (!Editing() || DetailShown())
        return;
    CommitEditors();
    CheckNewLine();
    Tfrm_zdocument::btn_detailnewClick();
}

void Tfrm_docproduct::btn_detaildelClick()
{
    if (!Editing() || DetailShown() || ds_qxl->IsEmpty())
        return;
    CheckDeleteLine();
    Tfrm_zdocument::btn_detaildelClick();
}

void Tfrm_docproduct::Edit_UnitPriceExit()
{
    if (!is_editing(ds_qxh))
        return;
    for (QWidget *editor : {static_cast<QWidget *>(Edit_UNITPRICE), static_cast<QWidget *>(Edit_QTY)})
        if (TFieldLink *link = field_link_of(editor); link && link->isModified())
            link->updateRecord();
    set_field(ds_qxh, "AMOUNT",
              production_amount(field_number(ds_qxh, "QTY"), field_number(ds_qxh, "UNITPRICE")));
}

void Tfrm_docproduct::Btn_QueryAllQtyClick()
{
    const QString key = field_trimmed(ds_qxl, QueryKeyField());
    if (key.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入物品编号,名称等信息!"), mkInformation);
        return;
    }
    show_message_kind(QueryCaption() + format_qty(QueryFigure(key)) + QStringLiteral(" !"), mkInformation);
}

#include "moc_doc_product.cpp"
