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

#include <tuple>
#include <utility>

Tfrm_zitemdocument::Tfrm_zitemdocument(const TDocumentDefinition &definition, const TCaptions &captions,
                                       QWidget *parent)
    : Tfrm_zdocument(definition, parent)
    , m_captions(captions)
{
    // Header panel; the party comes from the definition.
    auto *header = new QGridLayout;
    lbl_BOOKDATE = new QLabel(captions.BookDate, P_Master);
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    header->addWidget(lbl_BOOKDATE, 0, 0);
    header->addWidget(Edit_BOOKDATE, 0, 1);
    if (PartyLookup()) {
        header->addWidget(PartyLabel(), 1, 0);
        header->addWidget(PartyLookup(), 1, 1);
        if (PartyNameEdit())
            header->addWidget(PartyNameEdit(), 1, 2, 1, 2);
    }
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_REMARK, 2, 1, 1, 3);

    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amounts = new QHBoxLayout(P_AMT);
    Edit_DTLSUMAMT = amount_edit(P_AMT, "Edit_DTLSUMAMT");
    Edit_DTLSUMAMT->setEnabled(false);
    Edit_OTAMT = amount_edit(P_AMT, "Edit_OTAMT");
    Edit_PAIDAMT = amount_edit(P_AMT, "Edit_PAIDAMT");
    Edit_PAIDAMT->setEnabled(false);
    Edit_ALLAMT = amount_edit(P_AMT, "Edit_ALLAMT");
    for (auto [caption, edit, shown] : {std::tuple{"下面加总金额", Edit_DTLSUMAMT, captions.ShowDtlSum},
                                        std::tuple{"其他费用", Edit_OTAMT, captions.ShowOtAmt},
                                        std::tuple{"已付金额", Edit_PAIDAMT, captions.ShowPaidAmt},
                                        std::tuple{"总金额", Edit_ALLAMT, captions.ShowAllAmt}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), P_AMT);
        label->setVisible(shown);
        edit->setVisible(shown);
        amounts->addWidget(label);
        amounts->addWidget(edit);
    }
    amounts->addStretch(1);
    header->addWidget(P_AMT, 3, 0, 1, 4);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    // Line editors; LayoutLines puts them into the grid. The item and unit lookups are the definition's.
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    lbl_Item = LookupLabel(QStringLiteral("ITEMNO"));
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    lbl_UnitNo = LookupLabel(QStringLiteral("UNITNO"));
    Lookup_UNITNO = LookupBox(QStringLiteral("UNITNO"));
    if (!Lookup_ITEMNO || !Lookup_UNITNO)
        raise_error(
            QStringLiteral("The item document %1 has no item or unit lookup").arg(definition.ProgramId));
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    set_show_only(Edit_ITEMCNAME);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    set_show_only(Edit_GUIGE);
    Edit_PICI = line_edit(P_Detail, "Edit_PICI", 60);
    Edit_UNITQTY = amount_edit(P_Detail, "Edit_UNITQTY");
    Edit_UNITQTY->setDisplayFormat(kQtyFormat);
    Lookup_UNITNO->setEnabled(false);
    Edit_UNITNAME = line_edit(P_Detail, "Edit_UNITNAME");
    set_show_only(Edit_UNITNAME);
    Edit_QTY = amount_edit(P_Detail, "Edit_QTY");
    Edit_QTY->setDisplayFormat(kQtyFormat);
    Edit_QTY->setVisible(false);
    Edit_USEQTY = amount_edit(P_Detail, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(kQtyFormat);
    set_show_only(Edit_USEQTY);
    Edit_PRODDATE = date_edit(P_Detail, "Edit_PRODDATE");
    Edit_LineUser = line_edit(P_Detail, "Edit_LineUser", captions.LineUserLength);
    Edit_LineUser->setObjectName(QStringLiteral("Edit_") + captions.LineUserField);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);

    P_AMT1 = new QFrame(P_Detail);
    P_AMT1->setObjectName(QStringLiteral("P_AMT1"));
    auto *price = new QHBoxLayout(P_AMT1);
    Edit_UNITPRICE = amount_edit(P_AMT1, "Edit_UNITPRICE");
    Edit_UNITPRICE->setDisplayFormat(kPriceFormat);
    lbl_WHUNITNO = new QLabel(P_AMT1);
    Edit_AMOUNT = amount_edit(P_AMT1, "Edit_AMOUNT");
    set_show_only(Edit_AMOUNT);
    price->addWidget(new QLabel(captions.UnitPrice, P_AMT1));
    price->addWidget(Edit_UNITPRICE);
    price->addWidget(new QLabel(QStringLiteral("/"), P_AMT1));
    price->addWidget(lbl_WHUNITNO);
    price->addWidget(new QLabel(QStringLiteral("金额"), P_AMT1));
    price->addWidget(Edit_AMOUNT);
    price->addStretch(1);

    // The lookups were made before the panels: the tab order follows the screen, not the making.
    follow_page_order({Edit_BOOKDATE, PartyLookup(), PartyNameEdit(), Edit_REMARK, Edit_DTLSUMAMT, Edit_OTAMT,
                       Edit_PAIDAMT, Edit_ALLAMT});
    follow_page_order({Edit_ISEQ, Lookup_ITEMNO, Edit_ITEMCNAME, Edit_GUIGE, Edit_PICI, Edit_UNITQTY,
                       Lookup_UNITNO, Edit_UNITNAME, Edit_QTY, Edit_USEQTY, Edit_PRODDATE, Edit_LineUser,
                       Edit_LREMARK, Edit_UNITPRICE, Edit_AMOUNT});

    m_recomputeEditors = {Edit_UNITQTY, Edit_UNITPRICE};
    for (TKWDBCurrencyEdit *e : {Edit_UNITQTY, Edit_UNITPRICE})
        connect(e, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UNITQTYExit(); }));
}

Tfrm_zitemdocument::~Tfrm_zitemdocument() = default;

void Tfrm_zitemdocument::AddRecomputeEditor(QWidget *editor)
{
    m_recomputeEditors << editor;
}

void Tfrm_zitemdocument::LayoutLines(const QList<TGridRow> &rowsAfterItem, const TGridRow &besideProdDate)
{
    auto *lines = new QGridLayout(P_Detail);
    auto addRow = [lines](int row, const TGridRow &widgets, int firstColumn = 0) {
        int column = firstColumn;
        for (QWidget *w : widgets)
            lines->addWidget(w, row, column++);
    };

    int row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMCNAME, row, 2);
    lines->addWidget(Edit_GUIGE, row++, 3);
    for (const TGridRow &extra : rowsAfterItem)
        addRow(row++, extra);
    if (m_captions.ShowPici) {
        lines->addWidget(new QLabel(QStringLiteral("批次"), P_Detail), row, 0);
        lines->addWidget(Edit_PICI, row++, 1);
    } else {
        Edit_PICI->setVisible(false);
    }
    lines->addWidget(new QLabel(m_captions.UnitQty, P_Detail), row, 0);
    lines->addWidget(Edit_UNITQTY, row, 1);
    lines->addWidget(Edit_QTY, row++, 2);
    lines->addWidget(lbl_UnitNo, row, 0);
    lines->addWidget(Lookup_UNITNO, row, 1);
    lines->addWidget(Edit_UNITNAME, row++, 2);
    lines->addWidget(new QLabel(m_captions.UseQty, P_Detail), row, 0);
    lines->addWidget(Edit_USEQTY, row++, 1);
    if (m_captions.ShowProdDate) {
        lines->addWidget(new QLabel(m_captions.ProdDate, P_Detail), row, 0);
        lines->addWidget(Edit_PRODDATE, row, 1);
        addRow(row++, besideProdDate, 2);
    } else {
        Edit_PRODDATE->setVisible(false);
        if (!besideProdDate.isEmpty())
            addRow(row++, besideProdDate);
    }
    lines->addWidget(new QLabel(m_captions.LineUser, P_Detail), row, 0);
    lines->addWidget(Edit_LineUser, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);
    lines->addWidget(P_AMT1, row, 0, 1, 4);
    lines->setRowStretch(row + 1, 1);
}

void Tfrm_zitemdocument::BindControls()
{
    const TDocumentDefinition &def = Definition();
    bind_field(Edit_VTXNO, ds_qxh, def.NumberField);
    bind_field(Edit_PREFIXID, ds_qxh, def.PrefixField);
    bind_field(Edit_BOOKDATE, ds_qxh, def.DateField);
    bind_field(Edit_REMARK, ds_qxh, def.RemarkField);
    bind_field(Edit_DTLSUMAMT, ds_qxh, def.LineSumField);
    bind_field(Edit_OTAMT, ds_qxh, def.OtherAmountField);
    // Only documents that show a paid amount have one (a sales order has none).
    if (m_captions.ShowPaidAmt)
        bind_field(Edit_PAIDAMT, ds_qxh, QStringLiteral("PAIDAMT"));
    bind_field(Edit_ALLAMT, ds_qxh, def.TotalField);

    bind_field(Edit_ISEQ, ds_qxl, def.LineSeqField);
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    if (m_captions.ShowPici)
        bind_field(Edit_PICI, ds_qxl, QStringLiteral("PICI"));
    bind_field(Edit_UNITQTY, ds_qxl, QStringLiteral("UNITQTY"));
    bind_field(Edit_UNITNAME, ds_qxl, QStringLiteral("UNITNAME"));
    bind_field(Edit_QTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxl, QStringLiteral("USEQTY"));
    if (m_captions.ShowProdDate)
        bind_field(Edit_PRODDATE, ds_qxl, QStringLiteral("PRODDATE"));
    bind_field(Edit_LineUser, ds_qxl, m_captions.LineUserField);
    bind_field(Edit_LREMARK, ds_qxl, def.RemarkField);
    bind_field(Edit_UNITPRICE, ds_qxl, QStringLiteral("UNITPRICE"));
    bind_field(lbl_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_AMOUNT, ds_qxl, def.LineAmountField);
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
