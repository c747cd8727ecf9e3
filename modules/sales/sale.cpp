#include "modules/sales/sale.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/display_format.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/sales/selso.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

Tfrm_zitemdocument::TCaptions sale_captions()
{
    Tfrm_zitemdocument::TCaptions c;
    c.BookDate = QStringLiteral("出货日期");
    c.UnitQty = QStringLiteral("出货数量");
    c.UseQty = QStringLiteral("退货数量");
    c.UnitPrice = QStringLiteral("出货单价");
    // The delivery shows its total only.
    c.ShowDtlSum = false;
    c.ShowAllAmt = true;
    return c;
}

QToolButton *tool_button(QWidget *parent, const char *name, const QString &text,
                         const QString &hint = QString())
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

} // namespace

std::unique_ptr<Tfrm_sale::TSaleDocument> Tfrm_sale::make_document()
{
    auto document = std::make_unique<TSaleDocument>();
    document->Definition = sale_document(&document->State);
    return document;
}

Tfrm_sale::Tfrm_sale(QWidget *parent)
    : Tfrm_sale(make_document(), parent)
{}

Tfrm_sale::Tfrm_sale(std::unique_ptr<TSaleDocument> document, QWidget *parent)
    : Tfrm_docsalesitem(document->Definition, sale_captions(), parent)
    , m_document(std::move(document))
    , m_state(m_document->State)
{
    setWindowTitle(QStringLiteral("销售出货"));
    Edit_ALLAMT->setEnabled(false);
    Edit_UNITPRICE->setDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));

    // The deliverer, in the header.
    Edit_SENDREN = line_edit(P_Master, "Edit_SENDREN", 20);
    auto *sender = new QHBoxLayout;
    sender->addWidget(new QLabel(QStringLiteral("送货员"), P_Master));
    sender->addWidget(Edit_SENDREN);
    sender->addStretch(1);
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(sender);

    // The item lookup lists stock rows; the line's item shows beside the label "物品信息".
    lbl_Item->setToolTip(QStringLiteral("按物品编号查找"));
    lbl_Item->setStyleSheet(QStringLiteral("color: green;"));
    Lookup_ITEMNO->installEventFilter(this);
    auto *itemInfo = new TClickLabel(QStringLiteral("物品信息"), P_Detail, [this] {
        if (Lookup_ITEMNO->isEnabled())
            LoadLookup(QStringLiteral("ITEMNO"));
    });
    Edit_ITEMNO = line_edit(P_Detail, "Edit_ITEMNO");
    set_show_only(Edit_ITEMNO);
    auto *note = new QLabel(QStringLiteral("注意:出货数量一但保存就不能修改！"), P_Detail);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    lbl_WHNO = LookupLabel(QStringLiteral("WHVNO"));
    Lookup_WHVNO = LookupBox(QStringLiteral("WHVNO"));
    Edit_WHCNAME = line_edit(P_Detail, "Edit_WHCNAME");
    set_show_only(Edit_WHCNAME);
    Btn_QueryAllQty = tool_button(P_Detail, "Btn_QueryAllQty", QStringLiteral("查看仓库总数"));
    setTabOrder(Edit_ITEMNO, Lookup_WHVNO);
    LayoutSalesLines({{itemInfo, Edit_ITEMNO}, {lbl_WHNO, Lookup_WHVNO, Edit_WHCNAME, Btn_QueryAllQty}});
    // The picked item's name and size show beside its code under "物品信息"; the note takes their place
    // beside the stock-row lookup.
    auto *grid = qobject_cast<QGridLayout *>(P_Detail->layout());
    int itemRow = 0, lookupRow = 0, column = 0, span = 0;
    grid->getItemPosition(grid->indexOf(Edit_ITEMNO), &itemRow, &column, &span, &span);
    grid->getItemPosition(grid->indexOf(Lookup_ITEMNO), &lookupRow, &column, &span, &span);
    grid->removeWidget(Edit_ITEMCNAME);
    grid->removeWidget(Edit_GUIGE);
    grid->addWidget(Edit_ITEMCNAME, itemRow, 2);
    grid->addWidget(Edit_GUIGE, itemRow, 3);
    grid->addWidget(note, lookupRow, 2, 1, 2);

    Grid_SaleM = Grid_KouShu;
    lbl_KSQty = lbl_KSQTY;
    lbl_KSSeq = lbl_KSISEQ;

    connect(Btn_QueryAllQty, &QToolButton::clicked, this, guarded(this, [this] { Btn_QueryAllQtyClick(); }));
}

Tfrm_sale::~Tfrm_sale() = default;

void Tfrm_sale::BindControls()
{
    Tfrm_docsalesitem::BindControls();
    // The stock-row lookup follows the lines but is bound to no column: its codes are item and stock row
    // together, which no column holds.
    Lookup_ITEMNO->setDataField(ds_qxl, QString());
    bind_field(Edit_ITEMNO, ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_WHCNAME, ds_qxl, QStringLiteral("WHCNAME"));
    bind_field(Edit_SENDREN, ds_qxh, QStringLiteral("SENDREN"));
}

void Tfrm_sale::SetViewMode()
{
    Edit_SENDREN->setStyleSheet(kGrey);
    Edit_SENDREN->setEnabled(false);
    Tfrm_docsalesitem::SetViewMode();
}

void Tfrm_sale::SetLineEditorsEnabled(bool on)
{
    Tfrm_docsalesitem::SetLineEditorsEnabled(on);
    // Once a stock row is picked the warehouse is that row's.
    Lookup_WHVNO->setEnabled(
        on && !(ds_qxl && ds_qxl->Active() && !field_trimmed(ds_qxl, "WHHKEYNO").isEmpty()));
}

void Tfrm_sale::LineEditStarted()
{
    // Item, warehouse and quantity of a confirmed line never change: its stock is taken.
    Lookup_ITEMNO->setEnabled(false);
    Edit_UNITQTY->setEnabled(false);
    Lookup_UNITNO->setEnabled(false);
    Lookup_WHVNO->setEnabled(false);
    m_state.EditQty = field_number(ds_qxl, "QTY");
    Edit_LREMARK->setFocus();
}

void Tfrm_sale::CheckDeleteFirst()
{
    sale_check_line_delete(field_number(ds_qxl, "USEQTY"));
}

bool Tfrm_sale::eventFilter(QObject *watched, QEvent *event)
{
    // The narrowed rows dropping down under the box take the focus for a moment (a popup focus change):
    // that is no leaving, and clearing then would eat what is being typed.
    if (watched == Lookup_ITEMNO && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
        Lookup_ITEMNO->setEditText(QString());
    return Tfrm_docsalesitem::eventFilter(watched, event);
}

void Tfrm_sale::LookupPicked(const QString &name)
{
    if (name != QLatin1String("ITEMNO"))
        return;
    // columns: itemnokeyno, whhkeyno, itemno, cname, whvno, whcname, qty, unitvno, guige, unitcname,
    // custunitprice. Read before anything is written: each write shows the line again, and the lookup,
    // bound to no column, then shows no row.
    QVariantList row;
    for (int c = 0; c <= 10; ++c)
        row << Lookup_ITEMNO->ListValue(c);
    if (row.at(0).toString().trimmed().isEmpty() || !LineEditing())
        return;
    set_field(ds_qxl, "ITEMNO", row.at(2).toString());
    set_field(ds_qxl, "ITEMCNAME", row.at(3).toString());
    set_field(ds_qxl, "GUIGE", row.at(8).toString());
    // The whole stock of the row is proposed.
    set_field(ds_qxl, "UNITQTY", row.at(6).toDouble());
    set_field(ds_qxl, "UNITNO", row.at(7).toString());
    set_field(ds_qxl, "WHUNITNO", row.at(7).toString());
    set_field(ds_qxl, "WHVNO", row.at(4).toString());
    set_field(ds_qxl, "WHCNAME", row.at(5).toString());
    set_field(ds_qxl, "UNITNAME", row.at(9).toString());
    set_field(ds_qxl, "UNITPRICE", row.at(10).toDouble());
    set_field(ds_qxl, "WHHKEYNO", row.at(1).toString());
    Lookup_WHVNO->Refresh();
    Lookup_WHVNO->setEnabled(false);
    Edit_UNITQTYExit();
}

void Tfrm_sale::Btn_QueryAllQtyClick()
{
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    const QString itemNo = field_trimmed(ds_qxl, "ITEMNO");
    const QString whVno = field_trimmed(ds_qxl, "WHVNO");
    if (itemNo.isEmpty() || whVno.isEmpty()) {
        show_message_kind(QStringLiteral("请先输入物品信息,仓库编号等信息 !"), mkInformation);
        return;
    }
    const double qty = database_on_hand(itemNo, whVno);
    show_message_kind(QStringLiteral("库存总数=") + format_float(QStringLiteral("#,##0.####"), qty)
                          + QLatin1Char(' ') + lbl_WHUNITNO->text() + QStringLiteral(" !"),
                      mkInformation);
}

std::unique_ptr<Tfrm_zSelItem> Tfrm_sale::MakeImportPicker()
{
    return std::make_unique<Tfrm_SelSO>(ds_qxl, this);
}

void Tfrm_sale::ImportStarting(Tfrm_zSelItem &picker)
{
    auto &orders = static_cast<Tfrm_SelSO &>(picker);
    orders.CustomerID = field_trimmed(ds_qxh, "CUSTID");
    orders.Stock = m_state.Stock;
}

void Tfrm_sale::ImportFinished(Tfrm_zSelItem &picker)
{
    // Lines the picker added before it stopped count as well: the numbering, the sums and the tally
    // follow the lines as they stand.
    auto &orders = static_cast<Tfrm_SelSO &>(picker);
    if (orders.SelResult == QLatin1String("OK") && orders.LineSeq != LastSeq()) {
        Session().RowsImported(orders.LineSeq);
        m_state.Stock = orders.Stock;
    }
}

#include "moc_sale.cpp"
