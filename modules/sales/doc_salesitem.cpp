#include "modules/sales/doc_salesitem.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/db_checks.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "modules/sales/sales_rules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

const QString kCustomerSql =
    QStringLiteral("select c.custid,c.cname from customer c where c.status<>'X' order by c.custid ");
const QString kSalesItemSql = QStringLiteral(
    " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,b.custunitprice from QXITEM b"
    " where b.status<>'X' order by b.itemno");

Tfrm_docvendoritem::TCaptions with_customer(Tfrm_docvendoritem::TCaptions c)
{
    c.Party = QStringLiteral("客户信息");
    c.PartyField = QStringLiteral("CUSTID");
    c.PartyNameField = QStringLiteral("CUSTCNAME");
    c.PartySql = kCustomerSql;
    c.PartyColumns = {{QStringLiteral("CUSTID"), QStringLiteral("客户编号"), 0},
                      {QStringLiteral("CNAME"), QStringLiteral("客户名称"), 0}};
    if (c.ItemSql.isEmpty()) {
        c.ItemSql = kSalesItemSql;
        c.ItemColumns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                         {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 0},
                         {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                         {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0},
                         {QStringLiteral("WHCNAME"), QStringLiteral("仓库"), 0},
                         {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                         {QStringLiteral("UNITCNAME"), QStringLiteral("单位"), 0},
                         {QStringLiteral("CUSTUNITPRICE"), QStringLiteral("销售单价"), 0}};
    }
    c.LineUser = QStringLiteral("业务员");
    c.LineUserField = QStringLiteral("YWUSER");
    c.LineUserLength = 60;
    c.ShowPici = false;
    c.ShowProdDate = false;
    return c;
}

} // namespace

Tfrm_docsalesitem::Tfrm_docsalesitem(TCaptions captions, QWidget *parent)
    : Tfrm_docvendoritem(with_customer(std::move(captions)), parent)
{
    lbl_Customer = lbl_Vendor;
    Lookup_CUSTID = Lookup_VENDORID;
    Edit_CUSTCNAME = Edit_VENDORCNAME;
    Edit_YWUSER = Edit_BUYUSER;
    Edit_HETONGNO = line_edit(P_Detail, "Edit_HETONGNO", 50);

    // The rebate sits in the price panel, hidden: a line's rebate is 0 unless set otherwise.
    Edit_HUIKOUAMT = amount_edit(P_AMT1, "Edit_HUIKOUAMT");
    auto *rebateLabel = new QLabel(QStringLiteral("回扣总额"), P_AMT1);
    auto *price = qobject_cast<QHBoxLayout *>(P_AMT1->layout());
    const int amountLabel = price->indexOf(Edit_AMOUNT) - 1;
    price->insertWidget(amountLabel, Edit_HUIKOUAMT);
    price->insertWidget(amountLabel, rebateLabel);
    rebateLabel->setVisible(false);
    Edit_HUIKOUAMT->setVisible(false);
    connect(Edit_HUIKOUAMT, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UNITQTYExit(); }));
}

Tfrm_docsalesitem::~Tfrm_docsalesitem() = default;

void Tfrm_docsalesitem::LayoutSalesLines(const QList<TGridRow> &rowsAfterItem)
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
    Tfrm_docvendoritem::BindControls();
    bind_field(Edit_HETONGNO, ds_qxl, QStringLiteral("HETONGNO"));
    bind_field(Edit_HUIKOUAMT, ds_qxl, QStringLiteral("HUIKOUAMT"));
}

void Tfrm_docsalesitem::SetLineEditorsEnabled(bool on)
{
    Tfrm_docvendoritem::SetLineEditorsEnabled(on);
    Edit_HETONGNO->setEnabled(on);
    Edit_HUIKOUAMT->setEnabled(on);
    Edit_HETONGNO->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_docsalesitem::lbl_VendorClick()
{
    // The customers are reloaded even while the lookup is disabled.
    LoadVendors();
}

void Tfrm_docsalesitem::Edit_UNITQTYExit()
{
    if (!LineEditing())
        return;
    // Left with Enter, the editor may not have handed its text to the field yet: the value just typed
    // counts.
    for (QWidget *editor : std::initializer_list<QWidget *>{Edit_UNITQTY, Edit_UNITPRICE, Edit_HUIKOUAMT})
        if (TFieldLink *link = field_link_of(editor); link && link->isModified())
            link->updateRecord();
    TSalesLineValues line;
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    line.HuikouAmt = field_float(ds_qxl, "HUIKOUAMT");
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    sales_recompute_line(line, conversion_factor);
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_docsalesitem::btn_detaildelClick()
{
    if (Editing() && ds_qxl && !ds_qxl->IsEmpty())
        CheckDeleteFirst();
    Tfrm_docvendoritem::btn_detaildelClick();
}
