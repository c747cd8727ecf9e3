#include "modules/sales/sale.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/message_box.h"
#include "framework/display_format.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "modules/sales/selso.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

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

    // The deliverer, under the header's rows.
    auto *sender = new QFrame(P_Master);
    LayLine(sender, {"送货员", Edit_SENDREN = TextField(sender, "Edit_SENDREN", "SENDREN")})
        ->setContentsMargins(QMargins());
    P_Master->layout()->addWidget(sender);

    // The item lookup lists stock rows; the picked item's code, name and size show under it, beside the
    // label "物品信息", and the note takes their place beside the lookup.
    lbl_Item->setToolTip(QStringLiteral("按物品编号查找"));
    lbl_Item->setStyleSheet(QStringLiteral("color: green;"));
    Lookup_ITEMNO->installEventFilter(this);
    QWidget *l = P_Detail;
    auto *note = new QLabel(QStringLiteral("注意:出货数量一但保存就不能修改！"), l);
    note->setStyleSheet(QStringLiteral("color: blue;"));
    auto *itemInfo = new TClickLabel(QStringLiteral("物品信息"), l, [this] {
        if (Lookup_ITEMNO->isEnabled())
            LoadLookup(QStringLiteral("ITEMNO"));
    });
    LayoutSalesLines(
        {{lbl_Item, Lookup_ITEMNO, {note, 2}},
         {itemInfo, Edit_ITEMNO = ShownField(l, "Edit_ITEMNO", "ITEMNO"), Edit_ITEMCNAME, Edit_GUIGE},
         {lbl_WHNO = LookupLabel("WHVNO"), Lookup_WHVNO = LookupBox("WHVNO"),
          Edit_WHCNAME = ShownField(l, "Edit_WHCNAME", "WHCNAME"),
          Btn_QueryAllQty = Button(l, "Btn_QueryAllQty", QStringLiteral("查看仓库总数"),
                                   [this] { Btn_QueryAllQtyClick(); })}});
    Edit_UNITPRICE->setDisplayFormat(QStringLiteral(",0.00##;-,0.00##"));
    // A picked stock row proposes its quantity: Tab goes from the lookup straight to it and on down the
    // page; the warehouse row (fixed by the pick) and its stock button come after the other line editors.
    QWidget *last = nullptr;
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (w != Lookup_WHVNO && w != Btn_QueryAllQty && P_Detail->isAncestorOf(w)
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && !Lookup_WHVNO->isAncestorOf(w))
            last = w;
    if (last) {
        setTabOrder(last, Lookup_WHVNO);
        setTabOrder(Lookup_WHVNO, Btn_QueryAllQty);
    }
    setTabOrder(Lookup_ITEMNO, Edit_UNITQTY);
    // An item typed whole that has no stock is said to have none; the lookup lists stock rows only.
    Lookup_ITEMNO->NotFoundMessage = [](const QString &typed) {
        QString message; // a failed request is shown, and the code is then said to be unknown
        run_guarded([&] { message = sale_item_without_stock_message(typed, database_item_known); });
        return message;
    };
}

Tfrm_sale::~Tfrm_sale() = default;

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
    // Nor is a message box or another window taking the focus and giving it back: what was typed stays to
    // be put right.
    if (watched == Lookup_ITEMNO && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            Lookup_ITEMNO->setEditText(QString());
    }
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
    // The whole stock of the row is proposed, less what the lines confirmed in this window take from it.
    const QString key = TStockTally::Key(row.at(2).toString().trimmed(), row.at(4).toString().trimmed());
    set_field(ds_qxl, "UNITQTY", sale_proposed_qty(row.at(6).toDouble(), m_state.Stock.Sum(key)));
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
