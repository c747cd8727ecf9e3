#include "framework/zitemdocument.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

Tfrm_zitemdocument::Tfrm_zitemdocument(const TDocumentDefinition &definition, const TCaptions &captions,
                                       QWidget *parent)
    : Tfrm_zdocument(definition, parent)
    , m_captions(captions)
{
    // Header panel; the party comes from the definition, the amounts stand on a frame of their own.
    const TDocumentDefinition &d = definition;
    QWidget *h = P_Master;
    P_AMT = new QFrame(h);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    LayRows(h, {{lbl_BOOKDATE = new QLabel(captions.BookDate, h),
                 Edit_BOOKDATE = DateField(h, "Edit_BOOKDATE", d.DateField)},
                {PartyLabel(), PartyLookup(), {PartyNameEdit(), 2}},
                {"备注", {Edit_REMARK = TextField(h, "Edit_REMARK", d.RemarkField), 3}},
                {{P_AMT, 4}}});
    // The frame shows the amounts the screen names, each after its caption.
    TRow shown;
    const auto amount = [&](const char *caption, const char *name, const QString &field, bool on) {
        TKWDBCurrencyEdit *e = NumberField(P_AMT, name, field);
        e->setVisible(on);
        if (on)
            shown << caption << e;
        return e;
    };
    Edit_DTLSUMAMT = amount("下面加总金额", "Edit_DTLSUMAMT", d.LineSumField, captions.ShowDtlSum);
    Edit_OTAMT = amount("其他费用", "Edit_OTAMT", d.OtherAmountField, captions.ShowOtAmt);
    // Only documents that show a paid amount have one (a sales order has none).
    const QString paid = captions.ShowPaidAmt ? QStringLiteral("PAIDAMT") : QString();
    Edit_PAIDAMT = amount("已付金额", "Edit_PAIDAMT", paid, captions.ShowPaidAmt);
    Edit_ALLAMT = amount("总金额", "Edit_ALLAMT", d.TotalField, captions.ShowAllAmt);
    LayLine(P_AMT, shown);
    Edit_DTLSUMAMT->setEnabled(false);
    Edit_PAIDAMT->setEnabled(false);

    // The item's lookup with its name and size, and the line's user: the screens' own item rows and their
    // bases take them before the lines are laid out. LayoutLines makes the other line editors.
    QWidget *l = P_Detail;
    lbl_Item = LookupLabel(QStringLiteral("ITEMNO"));
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    if (!Lookup_ITEMNO || !LookupBox(QStringLiteral("UNITNO")))
        raise_error(QStringLiteral("The item document %1 has no item or unit lookup").arg(d.ProgramId));
    Edit_ITEMCNAME = ShownField(l, "Edit_ITEMCNAME", "ITEMCNAME");
    Edit_GUIGE = ShownField(l, "Edit_GUIGE", "GUIGE");
    Edit_LineUser =
        TextField(l, ("Edit_" + captions.LineUserField).toLatin1().constData(), captions.LineUserField);
}

Tfrm_zitemdocument::~Tfrm_zitemdocument() = default;

void Tfrm_zitemdocument::AddRecomputeEditor(QWidget *editor)
{
    m_recomputeEditors << editor;
}

void Tfrm_zitemdocument::LayoutLines(const QList<TRow> &rowsAfterItem, const TRow &besideProdDate,
                                     const QList<TRow> &itemRows)
{
    const TCaptions &c = m_captions;
    const TDocumentDefinition &d = Definition();
    QWidget *l = P_Detail;
    QList<TRow> rows = {{"序号", Edit_ISEQ = TextField(l, "Edit_ISEQ", d.LineSeqField)}};
    rows << (itemRows.isEmpty() ? QList<TRow>{{lbl_Item, Lookup_ITEMNO, Edit_ITEMCNAME, Edit_GUIGE}}
                                : itemRows)
         << rowsAfterItem;
    // Lines without a batch or a production date still have the editors, hidden and bound to nothing.
    Edit_PICI = TextField(l, "Edit_PICI", c.ShowPici ? QStringLiteral("PICI") : QString());
    if (c.ShowPici)
        rows << TRow{"批次", Edit_PICI};
    // The quantity in the stock unit shows beside the typed one where the screen names it, never typed.
    TRow qty{c.UnitQty, Edit_UNITQTY = NumberField(l, "Edit_UNITQTY", "UNITQTY", kQtyFormat)};
    if (!c.Qty.isEmpty())
        qty << c.Qty;
    rows << (qty << (Edit_QTY = NumberField(l, "Edit_QTY", "QTY", kQtyFormat)))
         << TRow{lbl_UnitNo = LookupLabel(QStringLiteral("UNITNO")),
                 Lookup_UNITNO = LookupBox(QStringLiteral("UNITNO")),
                 Edit_UNITNAME = ShownField(l, "Edit_UNITNAME", "UNITNAME")}
         << TRow{c.UseQty, Edit_USEQTY = NumberField(l, "Edit_USEQTY", "USEQTY", kQtyFormat, true)};
    Edit_PRODDATE = DateField(l, "Edit_PRODDATE", c.ShowProdDate ? QStringLiteral("PRODDATE") : QString());
    if (c.ShowProdDate)
        rows << (TRow{c.ProdDate, Edit_PRODDATE} << besideProdDate);
    else if (!besideProdDate.isEmpty())
        rows << besideProdDate;
    rows << TRow{c.LineUser, Edit_LineUser}
         << TRow{"备注", {Edit_LREMARK = TextField(l, "Edit_LREMARK", d.RemarkField), 3}};
    P_AMT1 = new QFrame(l);
    P_AMT1->setObjectName(QStringLiteral("P_AMT1"));
    LayLine(P_AMT1,
            {c.UnitPrice, Edit_UNITPRICE = NumberField(P_AMT1, "Edit_UNITPRICE", "UNITPRICE", kPriceFormat),
             "/", lbl_WHUNITNO = FieldLabel(P_AMT1, "WHUNITNO"), "金额",
             Edit_AMOUNT = NumberField(P_AMT1, "Edit_AMOUNT", d.LineAmountField, QString(), true)});
    LayRows(l, rows << TRow{{P_AMT1, 4}});
    Edit_PICI->setVisible(c.ShowPici);
    Edit_PRODDATE->setVisible(c.ShowProdDate);
    Edit_QTY->setVisible(!c.Qty.isEmpty());
    Edit_QTY->setEnabled(c.Qty.isEmpty());
    Edit_ISEQ->setEnabled(false);
    Lookup_UNITNO->setEnabled(false);
    m_recomputeEditors << Edit_UNITQTY << Edit_UNITPRICE;
    for (QWidget *e : {Edit_UNITQTY, Edit_UNITPRICE})
        OnLeave(e, [this] { Edit_UNITQTYExit(); });
}

void Tfrm_zitemdocument::ShowAmounts(bool on)
{
    P_AMT->setVisible(on);
    P_AMT1->setVisible(on);
}

void Tfrm_zitemdocument::SetViewMode()
{
    Edit_OTAMT->setEnabled(false);
    Edit_BOOKDATE->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
    if (PartyLookup())
        PartyLookup()->setEnabled(false);
}

void Tfrm_zitemdocument::UpdateActions()
{
    if (!PartyLookup())
        return;
    // The party of a new document can change only until its first line exists; a stored one's never.
    if (OpenMode == omNew)
        PartyLookup()->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        PartyLookup()->setEnabled(false);
}

QWidget *Tfrm_zitemdocument::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

void Tfrm_zitemdocument::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w :
         std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Edit_LREMARK, Edit_UNITPRICE,
                                          Edit_PICI, Edit_PRODDATE, Edit_LineUser})
        w->setEnabled(on);
    Lookup_UNITNO->setEnabled(false);
    for (QLineEdit *e : {Edit_LREMARK, Edit_PICI, Edit_LineUser})
        e->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_zitemdocument::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

bool Tfrm_zitemdocument::LineEditing() const
{
    return is_editing(ds_qxl);
}

void Tfrm_zitemdocument::Edit_UNITQTYExit()
{
    if (!LineEditing() || !Definition().RecomputeLine)
        return;
    // Left with Enter, the editor may not have handed its text to the field yet: the value just typed
    // counts.
    for (QWidget *editor : std::as_const(m_recomputeEditors))
        if (TFieldLink *link = field_link_of(editor); link && link->isModified())
            link->updateRecord();
    Definition().RecomputeLine(Session());
}

#include "moc_zitemdocument.cpp"
