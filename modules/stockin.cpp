/*
 * Builds the goods-receipt entry screen on top of the shared vendor-item document form, adding a
 * warehouse lookup with its name field, an expiry date per line and an import button. The
 * constructor creates and places the extra editors and fixes their tab order; FormCreate then
 * fills the warehouse list, and BindControls ties the editors to the line dataset ds_qxl. The base
 * form calls back into the overrides for view mode, action updates, enabling line editors and
 * starting a line edit, where this screen handles its own controls too. Import hands ds_qxl to a
 * purchase-order picker and then tells the session which rows were added.
 */
#include "modules/stockin.h"

#include "dataaccess/client/basic_codes.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/dm/db_checks.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/doclookup.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/kwedits.h"
#include "framework/widget_helpers.h"
#include "modules/selpo.h"
#include "modules/stockin_rules.h"
#include "modules/vendor_item_document.h"
#include "dataaccess/document/document_session.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

namespace {

// Built once when the module loads and reused by every reload of the warehouse list.
const QString kWarehouseSql = warehouse_lookup_sql();

// Captions the shared vendor-item form shows for its common line fields, worded for receiving.
Tfrm_docvendoritem::TCaptions stockin_captions()
{
    Tfrm_docvendoritem::TCaptions c;
    c.BookDate = QStringLiteral("进货日期");
    c.UnitQty = QStringLiteral("进货数量");
    c.UnitNo = QStringLiteral("进货单位");
    c.UseQty = QStringLiteral("已用数量");
    c.ProdDate = QStringLiteral("生产日期");
    c.UnitPrice = QStringLiteral("进货单价");
    // The receipt shows its total only; the sum of the lines, other charges and payments stay hidden.
    c.ShowDtlSum = false;
    c.ShowAllAmt = true;
    return c;
}

} // namespace

Tfrm_stockin::Tfrm_stockin(QWidget *parent) : Tfrm_docvendoritem(stockin_captions(), parent)
{
    setWindowTitle(QStringLiteral("采购入库"));
    lbl_VTXNO->setText(QStringLiteral("进货编号"));
    btn_DaoRu = AddListButton("btn_DaoRu", QStringLiteral("导入"), QStringLiteral("从采购订单中导入订单数据"));
    Edit_ALLAMT->setEnabled(false);

    // Clicking the caption reloads the warehouse list, but only while the lookup is enabled.
    lbl_WHNO = new TClickLabel(QStringLiteral("存放仓库"), P_Detail, [this] { lblWHNOClick(); });
    Lookup_WHVNO = lookup(P_Detail, "Lookup_WHVNO");
    Edit_WHCNAME = line_edit(P_Detail, "Edit_WHCNAME");
    // The name is not typed; it is filled from the lookup's pick by
    // Lookup_WHVNOPropertiesEditValueChanged.
    set_show_only(Edit_WHCNAME);
    Edit_ENDDATE = date_edit(P_Detail, "Edit_ENDDATE");
    LayoutLines({{lbl_WHNO, Lookup_WHVNO, Edit_WHCNAME}},
                {new QLabel(QStringLiteral("有效期至"), P_Detail), Edit_ENDDATE});
    // The clerk's tab order: the import button before the header, the warehouse after the item and the
    // end date after the production date.
    QWidget *beforeHeader = lbl_BOOKDATE->previousInFocusChain();
    // Walks back past labels and other unfocusable widgets so the import button follows the last
    // focusable widget before the header; the walk stops at the form itself if none is found.
    while (beforeHeader != this && beforeHeader->focusPolicy() == Qt::NoFocus)
        beforeHeader = beforeHeader->previousInFocusChain();
    setTabOrder(beforeHeader, btn_DaoRu);
    setTabOrder(Edit_GUIGE, Lookup_WHVNO);
    setTabOrder(Lookup_WHVNO, Edit_WHCNAME);
    setTabOrder(Edit_PRODDATE, Edit_ENDDATE);

    // Column order matters: the pick handler copies list value 1, the Chinese name, into WHCNAME.
    Lookup_WHVNO->SetListColumns({{QStringLiteral("WHVNO"), QStringLiteral("仓库编号"), 0},
                                  {QStringLiteral("OCNAME"), QStringLiteral("中文名称"), 0},
                                  {QStringLiteral("OENAME"), QStringLiteral("英文名称"), 0}});
    Lookup_WHVNO->SetNameFields({QStringLiteral("OCNAME"), QStringLiteral("OENAME")});
    Lookup_WHVNO->OnPicked = [this] { Lookup_WHVNOPropertiesEditValueChanged(); };
    // Wrapped by guarded so an error raised during import, such as the missing-vendor check, is
    // handled by the guard instead of escaping the slot.
    connect(btn_DaoRu, &QToolButton::clicked, this, guarded(this, [this] { btn_DaoRuClick(); }));
}

Tfrm_stockin::~Tfrm_stockin() = default;

void Tfrm_stockin::FormCreate()
{
    Tfrm_docvendoritem::FormCreate();
    LoadWarehouses();
}

void Tfrm_stockin::LoadWarehouses()
{
    Lookup_WHVNO->LoadList(dm_master1->client_connection, zdm_master->cds_query1, kWarehouseSql);
}

void Tfrm_stockin::lblWHNOClick()
{
    if (Lookup_WHVNO->isEnabled())
        LoadWarehouses();
}

const TDocumentDefinition &Tfrm_stockin::Definition() const
{
    return stockin_document();
}

void Tfrm_stockin::BindControls()
{
    Tfrm_docvendoritem::BindControls();
    Lookup_WHVNO->setDataField(ds_qxl, QStringLiteral("WHVNO"));
    bind_field(Edit_WHCNAME, ds_qxl, QStringLiteral("WHCNAME"));
    bind_field(Edit_ENDDATE, ds_qxl, QStringLiteral("ENDDATE"));
}

void Tfrm_stockin::SetViewMode()
{
    // Import is off in view mode; UpdateActions turns it back on whenever the document is being
    // edited.
    btn_DaoRu->setEnabled(false);
    Tfrm_docvendoritem::SetViewMode();
}

void Tfrm_stockin::UpdateActions()
{
    Tfrm_docvendoritem::UpdateActions();
    btn_DaoRu->setEnabled(Editing());
}

QString Tfrm_stockin::SavedMessage(const QString &number) const
{
    return QStringLiteral("保存成功,进货编号是 [ ") + number + QStringLiteral(" ] !");
}

void Tfrm_stockin::SetLineEditorsEnabled(bool on)
{
    Tfrm_docvendoritem::SetLineEditorsEnabled(on);
    Lookup_WHVNO->setEnabled(on);
    Edit_ENDDATE->setEnabled(on);
}

void Tfrm_stockin::LineEditStarted()
{
    // A stored line keeps its item and warehouse: its stock layer is booked there.
    Lookup_ITEMNO->setEnabled(false);
    Lookup_WHVNO->setEnabled(false);
    // Once stockin_price_locked judges the line's used quantity too far along, the price can no
    // longer be changed.
    if (stockin_price_locked(field_float(ds_qxl, "USEQTY")))
        Edit_UNITPRICE->setEnabled(false);
    // Focus goes to the line remark, since item and warehouse are locked.
    Edit_LREMARK->setFocus();
}

void Tfrm_stockin::btn_DaoRuClick()
{
    // Import works only on a document being edited and never while a line's detail editor is open.
    if (!Editing() || DetailShown())
        return;
    // Moving focus off the editors and committing them makes a value still being typed, such as
    // the vendor, reach ds_qxh before VENDORID is checked.
    if (Edit_REMARK->isEnabled())
        Edit_REMARK->setFocus();
    CommitEditors();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    if (field_text(ds_qxh, "VENDORID").isEmpty())
        raise_error(QStringLiteral("错误:请先输入供应商信息 !"));

    // The picker appends directly to ds_qxl, numbering new lines after LastSeq, and offers only
    // the vendor's order lines; LineSeq is read back afterwards as the last sequence used.
    auto picker = std::make_unique<Tfrm_SelPO>(ds_qxl, this);
    picker->ensureFormCreated();
    picker->KeyNo = field_text(ds_qxh, "KEYNO");
    picker->LineSeq = LastSeq();
    picker->SelCondition = stockin_vendor_condition(field_text(ds_qxh, "VENDORID"));
    picker->LoadSelItem();
    picker->exec();

    // Lines the picker added before it stopped count as well; the sums follow the lines as they stand.
    Session().RowsImported(picker->LineSeq);
    UpdateLineButtons();
    UpdateActions();
}

void Tfrm_stockin::Lookup_ITEMNOPropertiesEditValueChanged()
{
    Tfrm_docvendoritem::Lookup_ITEMNOPropertiesEditValueChanged();
    Lookup_WHVNO->Refresh();
}

void Tfrm_stockin::Lookup_WHVNOPropertiesEditValueChanged()
{
    // Copies the chosen warehouse's Chinese name, list column 1, into the line.
    set_field(ds_qxl, "WHCNAME", Lookup_WHVNO->ListValue(1).toString());
}
