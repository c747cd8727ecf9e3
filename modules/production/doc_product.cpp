/*
 * Implements the shared production-document form: it fills the amount panel, keeps the header
 * amount in step with the quantity and unit price, and enables and focuses the material-line
 * editors. Its line commands run the subclass's CheckNewLine or CheckDeleteLine before the base
 * command. Subclasses supply those checks and the three query hooks. AmountPanel hooks leaving
 * Edit_QTY, so Edit_QTY must already be built when it is called.
 */
#include "modules/production/doc_product.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "modules/lines/item_lines.h"
#include "modules/production/product_rules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>

Tfrm_docproduct::Tfrm_docproduct(const TDocumentDefinition &definition, QWidget *parent)
    : Tfrm_zdocument(definition, parent)
{
    // The panel exists from construction, parented to P_Master, so ShowAmounts can toggle it and
    // AmountPanel only has to fill it.
    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
}

Tfrm_docproduct::~Tfrm_docproduct() = default;

QWidget *Tfrm_docproduct::AmountPanel(const QString &priceCaption, const QString &priceFormat,
                                      const TRow &afterPrice)
{
    TRow cells = {priceCaption,
                  Edit_UNITPRICE = NumberField(P_AMT, "Edit_UNITPRICE", "UNITPRICE", priceFormat)};
    cells << afterPrice << TRow{"金额", Edit_AMOUNT = NumberField(P_AMT, "Edit_AMOUNT", "AMOUNT", {}, true)};
    // the price's caption stands in line with the captions above
    LayLine(P_AMT, cells)->setContentsMargins(0, 0, 0, 0);
    // Either editor can change the amount, so leaving either one triggers the same recomputation.
    for (QWidget *e : {static_cast<QWidget *>(Edit_UNITPRICE), static_cast<QWidget *>(Edit_QTY)})
        OnLeave(e, [this] { Edit_UnitPriceExit(); });
    return P_AMT;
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
    // Line commands do nothing outside editing or while the detail page is shown; committing the
    // editors first means CheckNewLine reads the header as typed.
    if (!Editing() || DetailShown())
        return;
    CommitEditors();
    CheckNewLine();
    Tfrm_zdocument::btn_detailnewClick();
}

void Tfrm_docproduct::btn_detaildelClick()
{
    // Deleting needs a current line, so an empty line set is ignored before any check.
    if (!Editing() || DetailShown() || ds_qxl->IsEmpty())
        return;
    CheckDeleteLine();
    Tfrm_zdocument::btn_detaildelClick();
}

void Tfrm_docproduct::Edit_UnitPriceExit()
{
    if (!is_editing(ds_qxh))
        return;
    // Pending edits are written to the record first, so the amount uses the values just typed
    // rather than the stored ones.
    for (QWidget *editor : {static_cast<QWidget *>(Edit_UNITPRICE), static_cast<QWidget *>(Edit_QTY)})
        if (TFieldLink *link = field_link_of(editor); link && link->isModified())
            link->updateRecord();
    // The quantity is passed first and the unit price second, both read back from the header
    // record.
    set_field(ds_qxh, "AMOUNT",
              production_amount(field_number(ds_qxh, "QTY"), field_number(ds_qxh, "UNITPRICE")));
}

void Tfrm_docproduct::Btn_QueryAllQtyClick()
{
    const QString key = field_trimmed(ds_qxl, QueryKeyField());
    // Without the key field there is nothing to query, so only a prompt is shown.
    if (key.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入物品编号,名称等信息!"), mkInformation);
        return;
    }
    show_message_kind(QueryCaption() + format_qty(QueryFigure(key)) + QStringLiteral(" !"), mkInformation);
}

#include "moc_doc_product.cpp"
