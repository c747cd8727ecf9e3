#include "modules/sales/doc_salesitem.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"

#include <QGridLayout>
#include <utility>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

Tfrm_zitemdocument::TCaptions with_salesman(Tfrm_zitemdocument::TCaptions c)
{
    c.LineUser = QStringLiteral("业务员");
    c.LineUserField = QStringLiteral("YWUSER");
    c.LineUserLength = 60;
    c.ShowPici = false;
    c.ShowProdDate = false;
    return c;
}

} // namespace

Tfrm_docsalesitem::Tfrm_docsalesitem(const TDocumentDefinition &definition, TCaptions captions,
                                     QWidget *parent)
    : Tfrm_zitemdocument(definition, with_salesman(std::move(captions)), parent)
{
    lbl_Customer = PartyLabel();
    Lookup_CUSTID = PartyLookup();
    Edit_CUSTCNAME = PartyNameEdit();
    Edit_YWUSER = Edit_LineUser;
    Edit_HETONGNO = line_edit(P_Detail, "Edit_HETONGNO", 50);
    // The contract number stands above the salesman on the page; made after the base chained its
    // editors, it would otherwise be reached by Tab only after the price, and a clerk tabbing on from
    // the quantity would type the contract number into the salesman.
    QWidget::setTabOrder(Edit_USEQTY, Edit_HETONGNO);

    // The rebate sits in the price panel, hidden: a line's rebate is 0 unless set otherwise.
    Edit_HUIKOUAMT = amount_edit(P_AMT1, "Edit_HUIKOUAMT");
    auto *rebateLabel = new QLabel(QStringLiteral("回扣总额"), P_AMT1);
    auto *price = qobject_cast<QHBoxLayout *>(P_AMT1->layout());
    const int amountLabel = price->indexOf(Edit_AMOUNT) - 1;
    price->insertWidget(amountLabel, Edit_HUIKOUAMT);
    price->insertWidget(amountLabel, rebateLabel);
    rebateLabel->setVisible(false);
    Edit_HUIKOUAMT->setVisible(false);
    AddRecomputeEditor(Edit_HUIKOUAMT);
    connect(Edit_HUIKOUAMT, &QAbstractSpinBox::editingFinished, this,
            guarded(this, [this] { Edit_UNITQTYExit(); }));
}

Tfrm_docsalesitem::~Tfrm_docsalesitem() = default;

void Tfrm_docsalesitem::LayoutSalesLines(const QList<TRow> &rowsAfterItem)
{
    LayoutLines(rowsAfterItem, {new QLabel(QStringLiteral("合同编号"), P_Detail), Edit_HETONGNO});
    // The quantity in the stock unit shows beside the typed one, never typed itself.
    auto *grid = qobject_cast<QGridLayout *>(P_Detail->layout());
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(Edit_QTY), &row, &column, &rows, &columns);
    grid->addWidget(new QLabel(QStringLiteral("转换数量"), P_Detail), row, column);
    grid->addWidget(Edit_QTY, row, column + 1);
    Edit_QTY->setVisible(true);
    Edit_QTY->setEnabled(false);
}

void Tfrm_docsalesitem::BindControls()
{
    Tfrm_zitemdocument::BindControls();
    bind_field(Edit_HETONGNO, ds_qxl, QStringLiteral("HETONGNO"));
    bind_field(Edit_HUIKOUAMT, ds_qxl, QStringLiteral("HUIKOUAMT"));
}

void Tfrm_docsalesitem::SetLineEditorsEnabled(bool on)
{
    Tfrm_zitemdocument::SetLineEditorsEnabled(on);
    Edit_HETONGNO->setEnabled(on);
    Edit_HUIKOUAMT->setEnabled(on);
    Edit_HETONGNO->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_docsalesitem::btn_detaildelClick()
{
    if (Editing() && ds_qxl && !ds_qxl->IsEmpty())
        CheckDeleteFirst();
    Tfrm_zitemdocument::btn_detaildelClick();
}

#include "moc_doc_salesitem.cpp"
