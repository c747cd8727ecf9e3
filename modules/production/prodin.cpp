#include "modules/production/prodin.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/lines/item_lines.h"
#include "modules/production/issueprod_rules.h"
#include "modules/production/prodin_rules.h"
#include "modules/production/production_controls.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QLineEdit *read_only_edit(QLineEdit *e)
{
    set_show_only(e);
    return e;
}

const QString kTwoDecimals = QStringLiteral(",0.00;-,0.00");

// The document with its two lists, both reloaded by a click on their caption whatever the state.
const TDocumentDefinition &prodin_screen_document()
{
    static const TDocumentDefinition d = [] {
        TDocumentDefinition d = prodin_document();
        d.NumberCaption = QStringLiteral("生产编号");
        d.SavedMessage = QStringLiteral("保存成功,生产编号是 [ %1 ] !");
        // columns: itemno, cname, whvno
        TDocumentLookup product;
        product.Field = QStringLiteral("ITEMNO");
        product.Name = QStringLiteral("ITEMNOH");
        product.Caption = QStringLiteral("生产物品");
        product.Sql = prodin_product_list_sql();
        product.Columns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                           {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                           {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        product.Fills = {{QStringLiteral("ITEMCNAME"), 1, false}, {QStringLiteral("WHVNO"), 2, false}};
        product.ReloadWhenDisabled = true;
        // columns: itemno, cname, the stock row's warehouse, its quantity
        TDocumentLookup stock;
        stock.Field = QStringLiteral("ITEMNO");
        stock.OnLines = true;
        stock.Caption = QStringLiteral("原料物品");
        stock.Sql = prodin_stock_list_sql();
        stock.Columns = {{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                         {QStringLiteral("CNAME"), QStringLiteral("名称"), 0},
                         {QStringLiteral("QTY"), QStringLiteral("可用数量"), 0},
                         {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0}};
        stock.Fills = {{QStringLiteral("ITEMCNAME"), 1, false},
                       {QStringLiteral("WHVNO"), 2, false},
                       {QStringLiteral("QTY"), 3, true}};
        stock.ReloadWhenDisabled = true;
        d.Lookups = {product, stock};
        return d;
    }();
    return d;
}

} // namespace

Tfrm_prodin::Tfrm_prodin(QWidget *parent)
    : Tfrm_docproduct(prodin_screen_document(), parent)
{
    setWindowTitle(QStringLiteral("库存生产"));

    auto *header = new QGridLayout;
    CreateProductEditors();
    Edit_WHVNO = read_only_edit(line_edit(P_Master, "Edit_WHVNO"));
    CreateQuantityEditors(kTwoDecimals);
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    int row = 0;
    header->addWidget(new QLabel(QStringLiteral("生产日期"), P_Master), row, 0);
    header->addWidget(Edit_BOOKDATE, row++, 1);
    header->addWidget(LookupLabel(QStringLiteral("ITEMNOH")), row, 0);
    header->addWidget(Lookup_ITEMNOH, row, 1);
    header->addWidget(Edit_ITEMCNAME, row, 2);
    header->addWidget(Edit_WHVNO, row++, 3);
    header->addWidget(new QLabel(QStringLiteral("生产数量"), P_Master), row, 0);
    header->addWidget(Edit_QTY, row, 1);
    header->addWidget(new QLabel(QStringLiteral("已用数量"), P_Master), row, 2);
    header->addWidget(Edit_USEQTY, row++, 3);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), row, 0);
    header->addWidget(Edit_REMARK, row++, 1, 1, 3);
    CreateAmountPanel(QStringLiteral("生产单价"), kTwoDecimals);
    header->addWidget(P_AMT, row, 0, 1, 4);
    stretch_editor_columns(header);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    auto *lines = new QGridLayout(P_Detail);
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    Lookup_ITEMNO = LookupBox(QStringLiteral("ITEMNO"));
    Edit_LITEMCNAME = read_only_edit(line_edit(P_Detail, "Edit_LITEMCNAME"));
    Edit_LQTY = amount_edit(P_Detail, "Edit_LQTY");
    Edit_LQTY->setDisplayFormat(kTwoDecimals);
    Edit_LWHVNO = read_only_edit(line_edit(P_Detail, "Edit_LWHVNO"));
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 60);
    CreateQueryButton(QStringLiteral("查看仓库总数"));
    row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(LookupLabel(QStringLiteral("ITEMNO")), row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_LITEMCNAME, row, 2);
    lines->addWidget(Edit_LWHVNO, row++, 3);
    lines->addWidget(new QLabel(QStringLiteral("用料数量"), P_Detail), row, 0);
    lines->addWidget(Edit_LQTY, row, 1);
    lines->addWidget(Btn_QueryAllQty, row++, 2);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);
    lines->setRowStretch(row, 1);
    stretch_editor_columns(lines);

    grey_read_only_editors(this, kGrey);
    follow_page_order({Edit_BOOKDATE, Lookup_ITEMNOH, Edit_QTY, Edit_REMARK, Edit_UNITPRICE});
    follow_page_order({Lookup_ITEMNO, Edit_LQTY, Btn_QueryAllQty, Edit_LREMARK});
}

Tfrm_prodin::~Tfrm_prodin() = default;

void Tfrm_prodin::BindControls()
{
    BindProductHeader();
    bind_field(Edit_WHVNO, ds_qxh, QStringLiteral("WHVNO"));
    bind_field(Edit_QTY, ds_qxh, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxh, QStringLiteral("USEQTY"));
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_UNITPRICE, ds_qxh, QStringLiteral("UNITPRICE"));
    bind_field(Edit_AMOUNT, ds_qxh, QStringLiteral("AMOUNT"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    bind_field(Edit_LITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_LQTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_LWHVNO, ds_qxl, QStringLiteral("WHVNO"));
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
}

void Tfrm_prodin::Prepare_screen()
{
    Tfrm_docproduct::Prepare_screen();
    if (OpenMode == omEdit)
        Lookup_ITEMNOH->setEnabled(false);
}

void Tfrm_prodin::SetViewMode()
{
    Edit_UNITPRICE->setEnabled(false);
    Lookup_ITEMNOH->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
}

void Tfrm_prodin::UpdateActions()
{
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
    prodin_check_new_line(field_trimmed(ds_qxh, "ITEMNO"), field_number(ds_qxh, "USEQTY"));
}

void Tfrm_prodin::CheckDeleteLine()
{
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
    return prodin_stock(Session(), itemNo, field_trimmed(ds_qxl, "WHVNO"));
}

#include "moc_prodin.cpp"
