/*
 * Builds a vendor-item document screen from a TCaptions set: header editors and the amount panel
 * go in P_Master, line editors and the price panel in P_Detail, with three lookups for party, item
 * and unit. The constructor creates the widgets, but the line grid is laid out only when a
 * descendant calls LayoutLines. FormCreate fills the lookups' lists, and BindControls ties the
 * editors to the header dataset ds_qxh and the line dataset ds_qxl. The pick and leave handlers
 * copy item data into the line and recompute its quantity and amount through po_recompute_line.
 */
#include "modules/doc_vendoritem.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/po_rules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// This is the default party list when PartySql is empty: vendors whose status is not X, ordered by
// id. Its second column is the name that Lookup_VENDORIDPropertiesEditValueChanged copies.
const QString kVendorSql =
    QStringLiteral("select v.vendorid,v.cname from vendor v where v.status<>'X' order by v.vendorid ");
// Lookup_ITEMNOPropertiesEditValueChanged reads this select's columns by index (1 name, 2 whvno, 3
// whcname, 4 unit, 5 guige, 6 unit name, 7 price), so reordering the select, or giving a screen an
// ItemSql in another order, copies the wrong fields.
const QString kItemSql = QStringLiteral(
    " select b.itemno,b.cname,b.whvno,b.whcname,b.unitvno,b.guige,b.unitcname,b.vendorunitprice from QXITEM b"
    " where b.status<>'X' order by b.itemno");
// Lookup_UNITNOPropertiesEditValueChanged takes column 1 of this list as the unit name.
const QString kUnitSql = basic_code_lookup_sql(kUnitTypeKey, QStringLiteral("UNITNO"));

} // namespace

Tfrm_docvendoritem::Tfrm_docvendoritem(const TCaptions &captions, QWidget *parent)
    : Tfrm_zdocument(parent), m_captions(captions)
{
    // Header panel.
    auto *header = new QGridLayout;
    lbl_BOOKDATE = new QLabel(captions.BookDate, P_Master);
    Edit_BOOKDATE = date_edit(P_Master, "Edit_BOOKDATE");
    lbl_Vendor = new TClickLabel(captions.Party, P_Master, [this] { lbl_VendorClick(); });
    Lookup_VENDORID = lookup(P_Master, "Lookup_VENDORID");
    // The object name follows the captions' PartyField, so a screen with another party gets an
    // editor named after that field; this replaces the name passed to lookup().
    Lookup_VENDORID->setObjectName(QStringLiteral("Lookup_") + captions.PartyField);
    Lookup_VENDORID->setMaxVisibleItems(20);
    Edit_VENDORCNAME = line_edit(P_Master, "Edit_VENDORCNAME");
    Edit_VENDORCNAME->setObjectName(QStringLiteral("Edit_") + captions.PartyNameField);
    set_show_only(Edit_VENDORCNAME);
    Edit_REMARK = line_edit(P_Master, "Edit_REMARK", 120);
    header->addWidget(lbl_BOOKDATE, 0, 0);
    header->addWidget(Edit_BOOKDATE, 0, 1);
    header->addWidget(lbl_Vendor, 1, 0);
    header->addWidget(Lookup_VENDORID, 1, 1);
    header->addWidget(Edit_VENDORCNAME, 1, 2, 1, 2);
    header->addWidget(new QLabel(QStringLiteral("备注"), P_Master), 2, 0);
    header->addWidget(Edit_REMARK, 2, 1, 1, 3);

    P_AMT = new QFrame(P_Master);
    P_AMT->setObjectName(QStringLiteral("P_AMT"));
    auto *amounts = new QHBoxLayout(P_AMT);
    Edit_DTLSUMAMT = amount_edit(P_AMT, "Edit_DTLSUMAMT");
    // The line sum and the paid amount are display-only; other charges and the total stay
    // editable.
    Edit_DTLSUMAMT->setEnabled(false);
    Edit_OTAMT = amount_edit(P_AMT, "Edit_OTAMT");
    Edit_PAIDAMT = amount_edit(P_AMT, "Edit_PAIDAMT");
    Edit_PAIDAMT->setEnabled(false);
    Edit_ALLAMT = amount_edit(P_AMT, "Edit_ALLAMT");
    // Each amount's label and editor are shown or hidden together by its Show flag; BindControls
    // binds PAIDAMT only when it is shown.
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
    // P_Master must already carry a QVBoxLayout; the header grid is appended below whatever that
    // layout holds.
    qobject_cast<QVBoxLayout *>(P_Master->layout())->addLayout(header);

    // Line editors; LayoutLines puts them into the grid.
    Edit_ISEQ = line_edit(P_Detail, "Edit_ISEQ");
    Edit_ISEQ->setEnabled(false);
    lbl_Item = new TClickLabel(QStringLiteral("物品信息"), P_Detail, [this] { lbl_ItemClick(); });
    Lookup_ITEMNO = lookup(P_Detail, "Lookup_ITEMNO");
    Edit_ITEMCNAME = line_edit(P_Detail, "Edit_ITEMCNAME");
    set_show_only(Edit_ITEMCNAME);
    Edit_GUIGE = line_edit(P_Detail, "Edit_GUIGE");
    set_show_only(Edit_GUIGE);
    Edit_PICI = line_edit(P_Detail, "Edit_PICI", 60);
    Edit_UNITQTY = amount_edit(P_Detail, "Edit_UNITQTY");
    Edit_UNITQTY->setDisplayFormat(kQtyFormat);
    lbl_UnitNo = new TClickLabel(captions.UnitNo, P_Detail, [this] { lbl_UnitNoClick(); });
    Lookup_UNITNO = lookup(P_Detail, "Lookup_UNITNO");
    // The unit is filled from the picked item, so its lookup starts disabled.
    Lookup_UNITNO->setEnabled(false);
    Edit_UNITNAME = line_edit(P_Detail, "Edit_UNITNAME");
    set_show_only(Edit_UNITNAME);
    Edit_QTY = amount_edit(P_Detail, "Edit_QTY");
    Edit_QTY->setDisplayFormat(kQtyFormat);
    // Edit_UNITQTYExit computes QTY; only UNITQTY is typed, and QTY stays hidden.
    Edit_QTY->setVisible(false);
    Edit_USEQTY = amount_edit(P_Detail, "Edit_USEQTY");
    Edit_USEQTY->setDisplayFormat(kQtyFormat);
    set_show_only(Edit_USEQTY);
    Edit_PRODDATE = date_edit(P_Detail, "Edit_PRODDATE");
    Edit_BUYUSER = line_edit(P_Detail, "Edit_BUYUSER", captions.LineUserLength);
    Edit_BUYUSER->setObjectName(QStringLiteral("Edit_") + captions.LineUserField);
    Edit_LREMARK = line_edit(P_Detail, "Edit_LREMARK", 120);

    P_AMT1 = new QFrame(P_Detail);
    P_AMT1->setObjectName(QStringLiteral("P_AMT1"));
    auto *price = new QHBoxLayout(P_AMT1);
    Edit_UNITPRICE = amount_edit(P_AMT1, "Edit_UNITPRICE");
    Edit_UNITPRICE->setDisplayFormat(kPriceFormat);
    lbl_WHUNITNO = new QLabel(P_AMT1);
    // BindControls fills this label from the line's WHUNITNO, and it is shown after the "/" label.
    Edit_AMOUNT = amount_edit(P_AMT1, "Edit_AMOUNT");
    set_show_only(Edit_AMOUNT);
    price->addWidget(new QLabel(captions.UnitPrice, P_AMT1));
    price->addWidget(Edit_UNITPRICE);
    price->addWidget(new QLabel(QStringLiteral("/"), P_AMT1));
    price->addWidget(lbl_WHUNITNO);
    price->addWidget(new QLabel(QStringLiteral("金额"), P_AMT1));
    price->addWidget(Edit_AMOUNT);
    price->addStretch(1);

    // The drop-downs' titles and columns; typing narrows by code or by the start of a name.
    if (!captions.PartyColumns.isEmpty())
        Lookup_VENDORID->SetListColumns(captions.PartyColumns);
    else
        Lookup_VENDORID->SetListColumns({{QStringLiteral("VENDORID"), QStringLiteral("供应商编号"), 0},
                                         {QStringLiteral("CNAME"), QStringLiteral("供应商名称"), 0}});
    if (!captions.ItemColumns.isEmpty())
        Lookup_ITEMNO->SetListColumns(captions.ItemColumns);
    else
        Lookup_ITEMNO->SetListColumns({{QStringLiteral("ITEMNO"), QStringLiteral("物品编号"), 0},
                                   {QStringLiteral("CNAME"), QStringLiteral("物品名称"), 0},
                                   {QStringLiteral("GUIGE"), QStringLiteral("规格"), 0},
                                   {QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0},
                                   {QStringLiteral("WHCNAME"), QStringLiteral("仓库名称"), 0},
                                   {QStringLiteral("UNITVNO"), QStringLiteral("单位编号"), 0},
                                   {QStringLiteral("UNITCNAME"), QStringLiteral("单位名称"), 0},
                                   {QStringLiteral("VENDORUNITPRICE"), QStringLiteral("进货单价"), 1}});
    Lookup_UNITNO->SetListColumns({{QStringLiteral("UNITNO"), QStringLiteral("单位编号"), 0},
                                   {QStringLiteral("OCNAME"), QStringLiteral("中文名称"), 0},
                                   {QStringLiteral("OENAME"), QStringLiteral("英文名称"), 0}});
    Lookup_UNITNO->SetNameFields({QStringLiteral("OCNAME"), QStringLiteral("OENAME")});

    // Picking in each lookup runs its handler, which copies list columns into the dataset: the
    // party into the header, the item and unit into the current line.
    Lookup_VENDORID->OnPicked = [this] { Lookup_VENDORIDPropertiesEditValueChanged(); };
    Lookup_ITEMNO->OnPicked = [this] { Lookup_ITEMNOPropertiesEditValueChanged(); };
    Lookup_UNITNO->OnPicked = [this] { Lookup_UNITNOPropertiesEditValueChanged(); };
    // Leaving either the quantity editor or the price editor recomputes QTY and AMOUNT through the
    // same handler.
    for (TKWDBCurrencyEdit *e : {Edit_UNITQTY, Edit_UNITPRICE})
        connect(e, &QAbstractSpinBox::editingFinished, this, guarded(this, [this] { Edit_UNITQTYExit(); }));
}

Tfrm_docvendoritem::~Tfrm_docvendoritem() = default;

void Tfrm_docvendoritem::LayoutLines(const QList<TGridRow> &rowsAfterItem, const TGridRow &besideProdDate)
{
    auto *lines = new QGridLayout(P_Detail);
    auto addRow = [lines](int row, const TGridRow &widgets, int firstColumn = 0) {
        int column = firstColumn;
        for (QWidget *w : widgets)
            lines->addWidget(w, row, column++);
    };

    int row = 0;
    lines->addWidget(new QLabel(QStringLiteral("序号"), P_Detail), row, 0);
    // Applying row++ on the last widget of a grid row moves to the next row, so optional rows
    // shift everything after them down.
    lines->addWidget(Edit_ISEQ, row++, 1);
    lines->addWidget(lbl_Item, row, 0);
    lines->addWidget(Lookup_ITEMNO, row, 1);
    lines->addWidget(Edit_ITEMCNAME, row, 2);
    lines->addWidget(Edit_GUIGE, row++, 3);
    for (const TGridRow &extra : rowsAfterItem)
        addRow(row++, extra);
    // Without a batch, the editor is hidden and not placed, and BindControls leaves PICI unbound.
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
        // An empty besideProdDate adds no row at all.
        if (!besideProdDate.isEmpty())
            addRow(row++, besideProdDate);
    }
    lines->addWidget(new QLabel(m_captions.LineUser, P_Detail), row, 0);
    lines->addWidget(Edit_BUYUSER, row++, 1);
    lines->addWidget(new QLabel(QStringLiteral("备注"), P_Detail), row, 0);
    lines->addWidget(Edit_LREMARK, row++, 1, 1, 3);
    lines->addWidget(P_AMT1, row, 0, 1, 4);
    // The stretch row after the price panel keeps the editors packed at the top.
    lines->setRowStretch(row + 1, 1);
}

void Tfrm_docvendoritem::FormCreate()
{
    Tfrm_zdocument::FormCreate();
    // All three lists load one after another through dm_master1's connection and the same
    // zdm_master cds_query1.
    LoadVendors();
    LoadItems();
    LoadUnits();
}

void Tfrm_docvendoritem::LoadVendors()
{
    Lookup_VENDORID->LoadList(dm_master1->client_connection, zdm_master->cds_query1,
                              m_captions.PartySql.isEmpty() ? kVendorSql : m_captions.PartySql);
}

void Tfrm_docvendoritem::LoadItems()
{
    Lookup_ITEMNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1,
                            m_captions.ItemSql.isEmpty() ? kItemSql : m_captions.ItemSql);
}

void Tfrm_docvendoritem::LoadUnits()
{
    Lookup_UNITNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kUnitSql);
}

void Tfrm_docvendoritem::lbl_VendorClick()
{
    // The caption click reloads the list only while the lookup is usable; the lookup is disabled
    // in view mode and once a new document has lines.
    if (Lookup_VENDORID->isEnabled())
        LoadVendors();
}

void Tfrm_docvendoritem::lbl_ItemClick()
{
    if (Lookup_ITEMNO->isEnabled())
        LoadItems();
}

void Tfrm_docvendoritem::lbl_UnitNoClick()
{
    // This reload runs only while Lookup_UNITNO is enabled, and both the constructor and
    // SetLineEditorsEnabled turn it off.
    if (Lookup_UNITNO->isEnabled())
        LoadUnits();
}

void Tfrm_docvendoritem::BindControls()
{
    // Header editors bind to ds_qxh and line editors to ds_qxl; the party and line-user fields
    // take their names from the captions.
    bind_field(Edit_VTXNO, ds_qxh, QStringLiteral("VTXNO"));
    bind_field(Edit_PREFIXID, ds_qxh, QStringLiteral("PREFIXID"));
    bind_field(Edit_BOOKDATE, ds_qxh, QStringLiteral("BOOKDATE"));
    Lookup_VENDORID->setDataField(ds_qxh, m_captions.PartyField);
    bind_field(Edit_VENDORCNAME, ds_qxh, m_captions.PartyNameField);
    bind_field(Edit_REMARK, ds_qxh, QStringLiteral("REMARK"));
    bind_field(Edit_DTLSUMAMT, ds_qxh, QStringLiteral("DTLSUMAMT"));
    bind_field(Edit_OTAMT, ds_qxh, QStringLiteral("OTAMT"));
    // Only documents that show a paid amount have one (a sales order has none).
    if (m_captions.ShowPaidAmt)
        bind_field(Edit_PAIDAMT, ds_qxh, QStringLiteral("PAIDAMT"));
    bind_field(Edit_ALLAMT, ds_qxh, QStringLiteral("ALLAMT"));

    bind_field(Edit_ISEQ, ds_qxl, QStringLiteral("ISEQ"));
    Lookup_ITEMNO->setDataField(ds_qxl, QStringLiteral("ITEMNO"));
    bind_field(Edit_ITEMCNAME, ds_qxl, QStringLiteral("ITEMCNAME"));
    bind_field(Edit_GUIGE, ds_qxl, QStringLiteral("GUIGE"));
    // PICI and PRODDATE are bound only when the lines carry them, which matches LayoutLines hiding
    // their editors otherwise.
    if (m_captions.ShowPici)
        bind_field(Edit_PICI, ds_qxl, QStringLiteral("PICI"));
    bind_field(Edit_UNITQTY, ds_qxl, QStringLiteral("UNITQTY"));
    Lookup_UNITNO->setDataField(ds_qxl, QStringLiteral("UNITNO"));
    bind_field(Edit_UNITNAME, ds_qxl, QStringLiteral("UNITNAME"));
    bind_field(Edit_QTY, ds_qxl, QStringLiteral("QTY"));
    bind_field(Edit_USEQTY, ds_qxl, QStringLiteral("USEQTY"));
    if (m_captions.ShowProdDate)
        bind_field(Edit_PRODDATE, ds_qxl, QStringLiteral("PRODDATE"));
    bind_field(Edit_BUYUSER, ds_qxl, m_captions.LineUserField);
    bind_field(Edit_LREMARK, ds_qxl, QStringLiteral("REMARK"));
    bind_field(Edit_UNITPRICE, ds_qxl, QStringLiteral("UNITPRICE"));
    // The label follows WHUNITNO, which the item pick sets along with UNITNO.
    bind_field(lbl_WHUNITNO, ds_qxl, QStringLiteral("WHUNITNO"));
    bind_field(Edit_AMOUNT, ds_qxl, QStringLiteral("AMOUNT"));
}

void Tfrm_docvendoritem::ShowAmounts(bool on)
{
    P_AMT->setVisible(on);
    P_AMT1->setVisible(on);
}

void Tfrm_docvendoritem::SetViewMode()
{
    // View mode locks only the header's other charges, date and vendor; the remark is greyed but
    // stays enabled.
    Edit_OTAMT->setEnabled(false);
    Edit_BOOKDATE->setEnabled(false);
    Edit_REMARK->setStyleSheet(kGrey);
    Lookup_VENDORID->setEnabled(false);
}

void Tfrm_docvendoritem::UpdateActions()
{
    // The vendor of a new document can change only until its first line exists; a stored one's never.
    if (OpenMode == omNew)
        Lookup_VENDORID->setEnabled(!DetailShown() && ds_qxl && ds_qxl->Active() && ds_qxl->IsEmpty());
    else
        Lookup_VENDORID->setEnabled(false);
}

QWidget *Tfrm_docvendoritem::HeaderRemarkEdit() const
{
    return Edit_REMARK;
}

void Tfrm_docvendoritem::SetLineEditorsEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{Lookup_ITEMNO, Edit_UNITQTY, Edit_LREMARK, Edit_UNITPRICE,
                                                       Edit_PICI, Edit_PRODDATE, Edit_BUYUSER})
        w->setEnabled(on);
    // Whatever the value of on, the unit lookup stays disabled, as set in the constructor.
    Lookup_UNITNO->setEnabled(false);
    // White or grey marks the three plain text editors as open or locked.
    for (QLineEdit *e : {Edit_LREMARK, Edit_PICI, Edit_BUYUSER})
        e->setStyleSheet(on ? kWhite : kGrey);
}

void Tfrm_docvendoritem::FocusFirstLineEditor()
{
    Lookup_ITEMNO->setFocus();
}

bool Tfrm_docvendoritem::LineEditing() const
{
    return is_editing(ds_qxl);
}

void Tfrm_docvendoritem::Edit_UNITQTYExit()
{
    // Outside a line edit nothing is written, so leaving these editors while browsing changes no
    // stored line.
    if (!LineEditing())
        return;
    // Left with Enter, the editor may not have handed its text to the field yet: the value just typed
    // counts.
    for (QWidget *editor : {static_cast<QWidget *>(Edit_UNITQTY), static_cast<QWidget *>(Edit_UNITPRICE)})
        if (TFieldLink *link = field_link_of(editor); link && link->isModified())
            link->updateRecord();
    // Both units must be known; until an item is picked, UNITNO and WHUNITNO are empty and QTY and
    // AMOUNT keep their values.
    TPoLineValues line;
    line.UnitNo = field_text(ds_qxl, "UNITNO");
    line.WhUnitNo = field_text(ds_qxl, "WHUNITNO");
    line.UnitQty = field_float(ds_qxl, "UNITQTY");
    line.UnitPrice = field_float(ds_qxl, "UNITPRICE");
    if (line.UnitNo.isEmpty() || line.WhUnitNo.isEmpty())
        return;
    // po_recompute_line fills line.Qty and line.Amount, which are then written to the hidden QTY
    // and the read-only AMOUNT.
    po_recompute_line(line, conversion_factor);
    set_field(ds_qxl, "QTY", line.Qty);
    set_field(ds_qxl, "AMOUNT", line.Amount);
}

void Tfrm_docvendoritem::Lookup_VENDORIDPropertiesEditValueChanged()
{
    // Column 1 of the party list is taken as its name, so a screen's own PartySql must put the
    // name second.
    ds_qxh->FieldByName(m_captions.PartyNameField)->setValue(Lookup_VENDORID->ListValue(1).toString());
}

void Tfrm_docvendoritem::Lookup_ITEMNOPropertiesEditValueChanged()
{
    // columns: itemno, cname, whvno, whcname, unitvno, guige, unitcname, vendorunitprice
    set_field(ds_qxl, "ITEMCNAME", Lookup_ITEMNO->ListValue(1).toString());
    set_field(ds_qxl, "GUIGE", Lookup_ITEMNO->ListValue(5).toString());
    set_field(ds_qxl, "WHVNO", Lookup_ITEMNO->ListValue(2).toString());
    set_field(ds_qxl, "WHCNAME", Lookup_ITEMNO->ListValue(3).toString());
    // WHUNITNO and UNITNO both start as the item's unit from column 4, so the two units agree
    // until UNITNO is changed.
    set_field(ds_qxl, "WHUNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNO", Lookup_ITEMNO->ListValue(4).toString());
    set_field(ds_qxl, "UNITNAME", Lookup_ITEMNO->ListValue(6).toString());
    set_field(ds_qxl, "UNITPRICE", Lookup_ITEMNO->ListValue(7).toDouble());
}

void Tfrm_docvendoritem::Lookup_UNITNOPropertiesEditValueChanged()
{
    set_field(ds_qxl, "UNITNAME", Lookup_UNITNO->ListValue(1).toString());
}
