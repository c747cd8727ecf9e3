/*
 * Screen for entering price quotations, one item at a time, for whichever party kind is passed in.
 * The user searches items into an in-memory table, and each move in that table reopens the kind's
 * quotation dataset filtered to the current item. One quotation at a time is added or edited in
 * the side editors and posted at once. m_editing, changed only through SetEditing, locks the
 * search, both grids and the commands while a quotation is open, and the item reload and the party
 * pick both test it. The kind supplies the title, dataset, party field, grid columns, party list
 * query and messages.
 */
#include "modules/master/price_quotation.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/click_label.h"
#include "framework/widget_helpers.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Used for Edit_CNAME, which shows the party's name but never takes typing.
const QString kGrey = QStringLiteral("background: #d4d0c8;");

QToolButton *command_button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A minimum width keeps short captions such as the two-character commands from shrinking the
    // buttons.
    b->setMinimumWidth(60);
    return b;
}

// maxLength 0: the edit is bound, and holds what its field holds.
QLineEdit *text_edit(QWidget *parent, const char *name, int maxLength = 0, const QString &hint = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    // With no hint the tooltip is set to an empty string, which shows nothing.
    e->setToolTip(hint);
    return e;
}

TKWDBCurrencyEdit *number_edit(QWidget *parent, const char *name, const QString &format)
{
    auto *e = new TKWDBCurrencyEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // TKWDBCurrencyEdit is used as a QDoubleSpinBox, whose default range tops out at 99.99; the
    // wide range keeps prices and quantities from being clipped.
    e->setRange(-1e12, 1e12);
    e->setDisplayFormat(format);
    return e;
}

} // namespace

Tfrm_pricequotation::Tfrm_pricequotation(const TPriceQuotationKind &kind, QWidget *parent)
    : Tfrm_zsimple(parent)
    , m_kind(kind)
{
    // Everything built here is unbound; the datasets are attached in FormCreate.
    setWindowTitle(kind.Title);
    // The screen stores each quotation with its own Save; the dialog's Save stays hidden.
    SetEnableOKBtn(false);
    lbl_Title = new QLabel(kind.Title, Panel_toolbar);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    // The title goes first in the toolbar, ahead of whatever the base dialog has already placed
    // there.
    qobject_cast<QHBoxLayout *>(Panel_toolbar->layout())->insertWidget(0, lbl_Title);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(2, 2, 2, 2);

    P_Top = new QFrame(body);
    P_Top->setObjectName(QStringLiteral("P_Top"));
    auto *search = new QHBoxLayout(P_Top);
    search->addWidget(new QLabel(QStringLiteral("物品编号 , 名称"), P_Top));
    // The search boxes are bound to no field: they take what an item's code and name can hold.
    EditItemNo = text_edit(P_Top, "EditItemNo", 15, QStringLiteral("请输入物品编号"));
    EditCName = text_edit(P_Top, "EditCName", 120, QStringLiteral("请输入物品中文名称"));
    btn_Query = command_button(P_Top, "btn_Query", QStringLiteral("查询"));
    search->addWidget(EditItemNo);
    search->addWidget(EditCName);
    search->addWidget(btn_Query);
    search->addStretch(1);
    bodyLayout->addWidget(P_Top);

    Grid_QXItem = new TKWDBGrid(body);
    Grid_QXItem->setObjectName(QStringLiteral("Grid_QXItem"));
    // Both grids are read-only; a quotation changes only through the side editors.
    Grid_QXItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_QXItem->setSelectionBehavior(QAbstractItemView::SelectRows);
    bodyLayout->addWidget(Grid_QXItem, 1);

    PageControl = new QTabWidget(body);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    Tab_VendPrice = new QWidget;
    Tab_VendPrice->setObjectName(QStringLiteral("Tab_VendPrice"));
    auto *page = new QHBoxLayout(Tab_VendPrice);
    Grid_VendPrice = new TKWDBGrid(Tab_VendPrice);
    Grid_VendPrice->setObjectName(QStringLiteral("Grid_VendPrice"));
    Grid_VendPrice->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_VendPrice->setSelectionBehavior(QAbstractItemView::SelectRows);
    page->addWidget(Grid_VendPrice, 3);

    auto *side = new QVBoxLayout;
    auto *buttons = new QHBoxLayout;
    btnInAdd = command_button(Tab_VendPrice, "btnInAdd", QStringLiteral("新增"));
    btnInEdit = command_button(Tab_VendPrice, "btnInEdit", QStringLiteral("修改"));
    btnInDel = command_button(Tab_VendPrice, "btnInDel", QStringLiteral("删除"));
    // The delete command stays hidden, and its click only shows the kind's delete message.
    btnInDel->setVisible(false);
    btnInSave = command_button(Tab_VendPrice, "btnInSave", QStringLiteral("保存"));
    btnInCancel = command_button(Tab_VendPrice, "btnInCancel", QStringLiteral("取消"));
    for (QToolButton *b : {btnInAdd, btnInEdit, btnInDel, btnInSave, btnInCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    side->addLayout(buttons);

    auto *editors = new QGridLayout;
    Edit_QXDATE = new TKWDBDateEdit(Tab_VendPrice);
    Edit_QXDATE->setObjectName(QStringLiteral("Edit_QXDATE"));
    // Clicking the party label reloads the party list, so parties added since the screen opened
    // can be picked.
    lbl_VendorCust = new TClickLabel(kind.PartyLabel, Tab_VendPrice, [this] { lbl_VendorCustClick(); });
    lbl_VendorCust->setObjectName(QStringLiteral("lbl_VendorCust"));
    lbl_VendorCust->setToolTip(QStringLiteral("点击刷新列表"));
    Lookup_VENDORID = new TDocLookup(Tab_VendPrice);
    Lookup_VENDORID->setObjectName(QStringLiteral("Lookup_VENDORID"));
    Lookup_VENDORID->setMaxVisibleItems(20);
    // Column 0 holds the party's id and column 1 its name;
    // Lookup_VENDORIDPropertiesEditValueChanged reads them by these positions.
    Lookup_VENDORID->SetListColumns(
        {{QStringLiteral("VENDORCUSTID"), QStringLiteral("供应商/客户编号"), 0},
         {QStringLiteral("VENDORCUSTCNAME"), QStringLiteral("供应商/客户名称"), 0}});
    Edit_CNAME = text_edit(Tab_VendPrice, "Edit_CNAME");
    // the party's name comes with the party: never typed, so never white
    set_show_only(Edit_CNAME);
    Edit_CNAME->setStyleSheet(kGrey);
    Edit_UnitPrice = number_edit(Tab_VendPrice, "Edit_UnitPrice", QStringLiteral(",0.00;-,0.00"));
    Edit_QXQTY = number_edit(Tab_VendPrice, "Edit_QXQTY", QStringLiteral(",0.00;-,0.00"));
    Edit_QXREN = text_edit(Tab_VendPrice, "Edit_QXREN");
    Edit_LIANXI = text_edit(Tab_VendPrice, "Edit_LIANXI");
    Edit_REMARK = text_edit(Tab_VendPrice, "Edit_REMARK");
    RG_YXFLAG = new QGroupBox(QStringLiteral("报价类型"), Tab_VendPrice);
    RG_YXFLAG->setObjectName(QStringLiteral("RG_YXFLAG"));
    auto *flags = new QHBoxLayout(RG_YXFLAG);
    rb_Valid = new QRadioButton(QStringLiteral("有效"), RG_YXFLAG);
    rb_Valid->setObjectName(QStringLiteral("rb_Valid"));
    rb_Invalid = new QRadioButton(QStringLiteral("无效"), RG_YXFLAG);
    rb_Invalid->setObjectName(QStringLiteral("rb_Invalid"));
    flags->addWidget(rb_Valid);
    flags->addWidget(rb_Invalid);
    flags->addStretch(1);

    int row = 0;
    editors->addWidget(new QLabel(QStringLiteral("报价日期"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_QXDATE, row++, 1);
    editors->addWidget(lbl_VendorCust, row, 0);
    editors->addWidget(Lookup_VENDORID, row, 1);
    editors->addWidget(Edit_CNAME, row++, 2);
    editors->addWidget(new QLabel(QStringLiteral("单价"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_UnitPrice, row++, 1);
    editors->addWidget(new QLabel(QStringLiteral("定额数量"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_QXQTY, row++, 1);
    editors->addWidget(new QLabel(QStringLiteral("报价人"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_QXREN, row++, 1);
    editors->addWidget(new QLabel(QStringLiteral("联系方式"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_LIANXI, row++, 1, 1, 2);
    editors->addWidget(new QLabel(QStringLiteral("备注"), Tab_VendPrice), row, 0);
    editors->addWidget(Edit_REMARK, row++, 1, 1, 2);
    editors->addWidget(RG_YXFLAG, row++, 0, 1, 3);
    editors->setRowStretch(row, 1);
    side->addLayout(editors);
    page->addLayout(side, 2);
    PageControl->addTab(Tab_VendPrice, QStringLiteral("报价列表"));
    bodyLayout->addWidget(PageControl, 1);

    setClientBody(body);
    resize(1000, 700);

    // The item table is owned by the form, while the quotation dataset belongs to the kind and is
    // shared, which is why FormClose puts it back the way it found it.
    m_items = new TdbOClientDataset(this);
    m_quotes = kind.DataSet();

    connect(btn_Query, &QToolButton::clicked, this, guarded(this, [this] { btn_QueryClick(); }));
    connect(btnInAdd, &QToolButton::clicked, this, guarded(this, [this] { btnInAddClick(); }));
    connect(btnInEdit, &QToolButton::clicked, this, guarded(this, [this] { btnInEditClick(); }));
    connect(btnInDel, &QToolButton::clicked, this, guarded(this, [this] { btnInDelClick(); }));
    connect(btnInSave, &QToolButton::clicked, this, guarded(this, [this] { btnInSaveClick(); }));
    connect(btnInCancel, &QToolButton::clicked, this, guarded(this, [this] { btnInCancelClick(); }));
    // A click writes YXFLAG only while editing; outside editing the flag group is disabled as
    // well.
    for (auto [button, flag] : {std::pair{rb_Valid, "Y"}, std::pair{rb_Invalid, "N"}})
        connect(button, &QRadioButton::clicked, this, guarded(this, [this, flag = QString::fromLatin1(flag)] {
                    if (m_editing)
                        m_quotes->FieldByName(QStringLiteral("YXFLAG"))->setValue(flag);
                }));
    // Picking a party copies its name into CNAME.
    Lookup_VENDORID->OnPicked = [this] { Lookup_VENDORIDPropertiesEditValueChanged(); };
    // These four signals keep the radio buttons in step with the current quotation's YXFLAG,
    // whether the row moves, its values change, the dataset reopens or its state changes, as on
    // Append or Cancel.
    for (auto signal : {&TdbOClientDataset::currentRowChanged, &TdbOClientDataset::rowChanged})
        connect(m_quotes, signal, this, [this] { ShowValidFlag(); });
    connect(m_quotes, &TdbOClientDataset::dataReset, this, [this] { ShowValidFlag(); });
    connect(m_quotes, &TdbOClientDataset::stateChanged, this, [this] { ShowValidFlag(); });
}

Tfrm_pricequotation::~Tfrm_pricequotation()
{
    // The item table goes with the form; its handler must not reach a half-destroyed screen.
    m_items->AfterScroll = nullptr;
}

void Tfrm_pricequotation::FormCreate()
{
    Tfrm_zsimple::FormCreate();
    PageControl->setCurrentIndex(0);

    // itemno and cname have the same lengths, 15 and 120, as the search boxes EditItemNo and
    // EditCName.
    m_items->AddFieldDef(QStringLiteral("itemno"), TFieldType::ftString, 15);
    m_items->AddFieldDef(QStringLiteral("cname"), TFieldType::ftString, 120);
    m_items->AddFieldDef(QStringLiteral("ename"), TFieldType::ftString, 60);
    m_items->AddFieldDef(QStringLiteral("vdesc"), TFieldType::ftString, 254);
    m_items->CreateDataSet();
    Grid_QXItem->setDataSet(m_items);
    setup_grid_columns(Grid_QXItem, QStringLiteral("物品编号,物品名称,英文名称,描述"),
                       QStringLiteral("itemno:70,cname:150,ename:150,vdesc:300"), QStringLiteral("itemno"));

    // Each quotation is one statement when it is saved: nothing queued that a later save would send
    // again.
    m_quotes->Close();
    m_quotes->setCachedUpdates(false);
    m_quotes->setRemoteUpdate(true);
    // "1=2" is true for no row, so the quotation grid opens empty until an item is chosen.
    m_quotes->setFilter(QStringLiteral("1=2"));
    m_quotes->Open();
    // The grid is attached only after Open, so it builds its columns from the opened fields.
    Grid_VendPrice->setDataSet(m_quotes);
    setup_grid_columns(Grid_VendPrice, m_kind.GridTitles, m_kind.GridColumns, m_kind.PartyField);
    Grid_VendPrice->setDisplayFormat(QStringLiteral("UNITPRICE"), QStringLiteral(",0.00;-,0.00"));

    bind_field(Edit_QXDATE, m_quotes, QStringLiteral("QXDATE"));
    Lookup_VENDORID->setDataField(m_quotes, m_kind.PartyField);
    bind_sized(Edit_CNAME, m_quotes, QStringLiteral("CNAME"));
    bind_field(Edit_UnitPrice, m_quotes, QStringLiteral("UNITPRICE"));
    bind_field(Edit_QXQTY, m_quotes, QStringLiteral("QXQTY"));
    bind_sized(Edit_QXREN, m_quotes, QStringLiteral("QXREN"));
    bind_sized(Edit_LIANXI, m_quotes, QStringLiteral("LIANXI"));
    bind_sized(Edit_REMARK, m_quotes, QStringLiteral("REMARK"));

    // The party list is filled before SetEditing, so the lookup already has its rows the first
    // time it is enabled.
    LoadParties();
    lbl_Title->setText(m_kind.Title);
    // With m_searched still false, Add and Edit stay disabled until the first query.
    SetEditing(false);
    // the clerk starts by finding the item
    EditItemNo->setFocus();
}

void Tfrm_pricequotation::FormClose(QCloseEvent *event)
{
    // The scroll handler and the grid are detached first, so closing the dataset neither reloads
    // quotations nor repaints the grid.
    m_items->AfterScroll = nullptr;
    Grid_VendPrice->setDataSet(nullptr);
    Tfrm_zsimple::FormClose(event);
    // Only this screen's own quotation dataset is reset.
    if (m_quotes->State() == TDataSetState::dsEdit || m_quotes->State() == TDataSetState::dsInsert)
        m_quotes->Cancel();
    m_quotes->Close();
    m_quotes->setCachedUpdates(false);
    m_quotes->setFilter(QString());
    Lookup_VENDORID->List()->Close();
}

void Tfrm_pricequotation::LoadParties()
{
    // The party list comes through the query connection of dm_master1 and the cds_query1 dataset
    // of zdm_master, using the kind's own SQL.
    Lookup_VENDORID->LoadList(dm_master1->cds_query->Connection(), zdm_master->cds_query1, m_kind.PartySql);
}

void Tfrm_pricequotation::lbl_VendorCustClick()
{
    LoadParties();
}

void Tfrm_pricequotation::Lookup_VENDORIDPropertiesEditValueChanged()
{
    // Picks made outside editing, and picks whose column 0 is null, leave CNAME as it is.
    if (!m_editing || Lookup_VENDORID->ListValue(0).isNull())
        return;
    m_quotes->FieldByName(QStringLiteral("CNAME"))->setValue(Lookup_VENDORID->ListValue(1).toString());
}

// A value still being typed in an editor has not reached its field yet; this writes every modified
// bound editor on the tab into the record, so the check and Post see what is on the screen.
void Tfrm_pricequotation::CommitEditors()
{
    postPendingEdit();
    for (QWidget *w : Tab_VendPrice->findChildren<QWidget *>())
        if (TFieldLink *link = field_link_of(w); link && link->isModified())
            link->updateRecord();
}

void Tfrm_pricequotation::btn_QueryClick()
{
    postPendingEdit();
    // The item grid is detached while its table is rebuilt, so it does not redraw on each Append.
    Grid_QXItem->setDataSet(nullptr);
    // Writing the trimmed text back shows the user exactly what was searched for.
    EditItemNo->setText(EditItemNo->text().trimmed());
    EditCName->setText(EditCName->text().trimmed());

    const QList<TQuotationItem> found = quotation_items(EditItemNo->text(), EditCName->text());
    // The scroll handler is removed during the fill so that each Append and Post does not reload
    // the quotations; it is restored after sorting.
    m_items->AfterScroll = nullptr;
    m_items->EmptyDataSet();
    for (const TQuotationItem &item : found) {
        m_items->Append();
        for (const auto &[field, value] : {std::pair{"itemno", item.ItemNo}, std::pair{"cname", item.CName},
                                           std::pair{"ename", item.EName}, std::pair{"vdesc", item.VDesc}})
            m_items->FieldByName(QString::fromLatin1(field))->setValue(value);
        m_items->Post();
    }
    m_items->SortBy(QStringLiteral("cname"));
    m_items->AfterScroll = [this](TdbOClientDataset &) { run_guarded([this] { LoadQuotations(); }); };
    m_items->First();
    Grid_QXItem->setDataSet(m_items);
    setup_grid_columns(Grid_QXItem, QStringLiteral("物品编号,物品名称,英文名称,描述"),
                       QStringLiteral("itemno:70,cname:150,ename:150,vdesc:300"), QStringLiteral("itemno"));
    // An explicit reload also covers an empty result, where there is no row to scroll to and the
    // filter must fall back to "1=2".
    LoadQuotations();

    // The English locale groups thousands with commas, e.g. 1234 items show as "1,234".
    SetStatusText(PanelMsg,
                  QStringLiteral("物品记录数=") + QLocale(QLocale::English).toString(m_items->RecordCount()));
    // A completed search is what enables Add and Edit in SetEditing.
    m_searched = true;
    SetEditing(false);
}

void Tfrm_pricequotation::LoadQuotations()
{
    // The current item cannot change under a quotation being edited: the item grid is disabled then.
    if (m_editing)
        return;
    Grid_VendPrice->setDataSet(nullptr);
    // A closed or empty item table yields an empty item, and that selects the "1=2" filter below.
    const QString item = m_items->Active() && !m_items->IsEmpty()
                             ? m_items->FieldByName(QStringLiteral("itemno"))->asString().trimmed()
                             : QString();
    m_quotes->Close();
    m_quotes->setFilter(item.isEmpty() ? QStringLiteral("1=2") : quotation_item_filter(item));
    m_quotes->Open();
    Grid_VendPrice->setDataSet(m_quotes);
    setup_grid_columns(Grid_VendPrice, m_kind.GridTitles, m_kind.GridColumns, m_kind.PartyField);
    Grid_VendPrice->setDisplayFormat(QStringLiteral("UNITPRICE"), QStringLiteral(",0.00;-,0.00"));
    ShowValidFlag();
}

void Tfrm_pricequotation::btnInAddClick()
{
    // A quotation needs a current item, because its ITEMNO is copied from the item table.
    if (!m_items->Active() || m_items->IsEmpty())
        raise_error(QStringLiteral("请先按上面的 查询 按钮找出你想输入价格的物品信息!"));
    // The internal key is drawn before Append, so the new row gets its KEYNO from the same
    // generator the contract screen uses.
    const QString key = next_key_no(QStringLiteral("genno"));
    // Every field is given a value, so the editors never start from a null: party and name empty,
    // today at midnight, zero quantity and price, and flag "Y".
    m_quotes->Append();
    auto set = [this](const QString &field, const QVariant &value) {
        m_quotes->FieldByName(field)->setValue(value);
    };
    set(QStringLiteral("KEYNO"), key);
    set(QStringLiteral("ITEMNO"), m_items->FieldByName(QStringLiteral("itemno"))->asString().trimmed());
    set(m_kind.PartyField, QString());
    set(QStringLiteral("CNAME"), QString());
    set(QStringLiteral("QXDATE"), QDateTime(QDate::currentDate(), QTime(0, 0)));
    set(QStringLiteral("QXQTY"), 0.0);
    set(QStringLiteral("UNITPRICE"), 0.0);
    for (const char *f : {"QXREN", "LIANXI", "REMARK"})
        set(QString::fromLatin1(f), QString());
    set(QStringLiteral("YXFLAG"), QStringLiteral("Y"));
    SetEditing(true);
    // The party is the first thing the user has to choose.
    Lookup_VENDORID->setFocus();
}

void Tfrm_pricequotation::btnInEditClick()
{
    // Edit needs a current quotation; with the list empty only a message is shown.
    if (m_quotes->IsEmpty()) {
        show_message_kind(QStringLiteral("没有记录可以修改!"), mkError);
        return;
    }
    m_quotes->Edit();
    SetEditing(true);
}

void Tfrm_pricequotation::btnInSaveClick()
{
    // Without an open quotation there is nothing to post.
    if (!m_editing)
        return;
    CommitEditors();
    // The values are checked only after CommitEditors, so the party, price and quantity being
    // checked are the ones on the screen.
    check_quotation(m_kind, m_quotes->FieldByName(m_kind.PartyField)->asString(),
                    m_quotes->FieldByName(QStringLiteral("UNITPRICE"))->asFloat(),
                    m_quotes->FieldByName(QStringLiteral("QXQTY"))->asFloat());
    try {
        m_quotes->Post();
        // FormCreate turns cached updates off, so Post alone sends the row; ApplyUpdates runs only
        // if cached updates are on and changes are queued.
        if (m_quotes->CachedUpdates() && m_quotes->UpdatesPending())
            m_quotes->ApplyUpdates();
    } catch (const AppError &) {
        // The quotation stays as typed and open: the user corrects it and saves again, or cancels.
        show_message_kind(QStringLiteral("保存数据失败!"), mkError);
        return;
    }
    SetEditing(false);
}

void Tfrm_pricequotation::btnInCancelClick()
{
    if (m_quotes->State() == TDataSetState::dsEdit || m_quotes->State() == TDataSetState::dsInsert)
        m_quotes->Cancel();
    // Refresh makes the lookup show the party of the restored row after Cancel.
    Lookup_VENDORID->Refresh();
    SetEditing(false);
}

void Tfrm_pricequotation::btnInDelClick()
{
    show_message_kind(m_kind.DeleteMessage, mkInformation);
}

void Tfrm_pricequotation::ShowValidFlag()
{
    // The row being added counts too.
    const TDataField *flag =
        m_quotes->CurrentRow() >= 0 ? m_quotes->FindField(QStringLiteral("YXFLAG")) : nullptr;
    const QString value = flag ? flag->asString().trimmed() : QString();
    // Auto-exclusive radio buttons cannot all be unchecked, so exclusivity is turned off while
    // both are set; a flag of "N" checks only rb_Invalid, and an empty or other value clears both.
    rb_Valid->setAutoExclusive(false);
    rb_Invalid->setAutoExclusive(false);
    rb_Valid->setChecked(value == QLatin1String("Y"));
    rb_Invalid->setChecked(value == QLatin1String("N"));
    rb_Valid->setAutoExclusive(true);
    rb_Invalid->setAutoExclusive(true);
}

// The only place where m_editing changes; every button, grid and editor state derives from it and
// from m_searched.
void Tfrm_pricequotation::SetEditing(bool on)
{
    m_editing = on;
    btnInAdd->setEnabled(!on && m_searched);
    btnInEdit->setEnabled(!on && m_searched);
    btnInDel->setEnabled(!on);
    btnInSave->setEnabled(on);
    btnInCancel->setEnabled(on);
    P_Top->setEnabled(!on);
    // The item grid is locked while editing, which is what lets LoadQuotations ignore item moves
    // then.
    Grid_QXItem->setEnabled(!on);
    Grid_VendPrice->setEnabled(!on);
    // While browsing, every editor shows grey, so none looks as if it took typing.
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_QXDATE, Lookup_VENDORID, Edit_UnitPrice,
                                                       Edit_QXQTY, Edit_QXREN, Edit_LIANXI, Edit_REMARK})
        set_control_enabled(w, on);
    RG_YXFLAG->setEnabled(on);
    // The buttons are refreshed last, because re-enabling the group does not restore the flag of
    // the current row.
    ShowValidFlag();
}

#include "moc_price_quotation.cpp"
