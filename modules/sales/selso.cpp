/*
 * Lists the customer's open sales-order lines and turns the ticked ones into lines of a delivery.
 * LoadSelItem loads the rows into SelTable through the base picker and leaves only the
 * send-quantity and tick columns writable. Clicks drive editing: a click on the quantity column
 * opens it for typing on an unticked row, and any other click posts the typed value.
 * ProcessSelItem hands the base TakeOverTickedRows three steps that skip, check and append each
 * ticked row. Appended lines go to m_lines, their amounts to ImportedAmount and their quantities
 * to Stock.
 */
#include "modules/sales/selso.h"

#include "dataaccess/client/dataset_helpers.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/small_helpers.h"
#include "framework/kwdbgrid.h"

#include <QHeaderView>

namespace {

const QString kSendQty = QStringLiteral("osendqty");
const QString kSelFlag = QStringLiteral("selflag");

// Reads the record the dataset is positioned on, so callers move the cursor first; text columns
// come back trimmed.
TSelSoRow current_row(const TdbOClientDataset *rows)
{
    TSelSoRow row;
    row.SoVtxNo = field_trimmed(*rows, "ovtxno");
    row.ItemNo = field_trimmed(*rows, "oitemno");
    row.ItemCName = field_trimmed(*rows, "oitemcname");
    row.Guige = field_trimmed(*rows, "oguige");
    row.WhUnitNo = field_trimmed(*rows, "owhunitno");
    row.UnitCName = field_trimmed(*rows, "ounitcname");
    row.WhVno = field_trimmed(*rows, "owhvno");
    row.WhCName = field_trimmed(*rows, "owhcname");
    row.HetongNo = field_trimmed(*rows, "ohetongno");
    row.SoSourceNo = field_trimmed(*rows, "ososourceno");
    row.YwUser = field_trimmed(*rows, "oywuser");
    row.WhhKeyNo = field_trimmed(*rows, "owhhkeyno");
    row.OnHand = field_number(*rows, "owhhqty");
    row.EnableQty = field_number(*rows, "oenableqty");
    // typed by the clerk: held to the stored precision
    row.SendQty = round_to(4, field_number(*rows, "osendqty"));
    row.UnitPrice = field_number(*rows, "ounitprice");
    return row;
}

} // namespace

Tfrm_SelSO::Tfrm_SelSO(TdbOClientDataset *lines, QWidget *parent)
    : Tfrm_zSelItem(parent)
    , m_lines(lines)
{
    setWindowTitle(QStringLiteral("从销售订单中导入"));
    // The rows keep their order: a click on a title sorts nothing.
    grid_SelItem->horizontalHeader()->setSectionsClickable(false);
}

Tfrm_SelSO::~Tfrm_SelSO() = default;

void Tfrm_SelSO::LoadSelItem()
{
    // The statement and grid layout must be set before the base LoadSelItem, which opens and shows
    // them.
    SelSql = sale_open_so_lines_sql(CustomerID);
    SelCondition.clear();
    SortFields = sale_open_so_lines_sort();
    GridTitles = sale_open_so_lines_grid_titles();
    GridFields = sale_open_so_lines_grid_fields();
    Tfrm_zSelItem::LoadSelItem();
    // Only the quantity to send can be typed into; the tick is set by clicks.
    for (int c = 0; c < SelTable->FieldCount(); ++c) {
        TDataField *f = SelTable->Field(c);
        const QString name = f->FieldName().toLower();
        f->setReadOnly(name != kSendQty && name != kSelFlag);
    }
    // Typing stays closed until a click on the quantity column opens it.
    grid_SelItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void Tfrm_SelSO::grid_SelItemCellClick(int column)
{
    const TDataField *field = grid_SelItem->fieldAt(column);
    // A click on an empty or closed table, or outside any field, does nothing.
    if (!field || !SelTable->Active() || SelTable->IsEmpty())
        return;
    const QString name = field->FieldName().toLower();
    if (name == kSendQty) {
        // A ticked row cannot be edited, because its quantity was checked when it was ticked.
        if (IsTicked())
            raise_error(
                QStringLiteral("已经选中的数据不能修改,如果要修改请先取消选中标志(即不打勾),再修改 !"));
        // The grid cell is taken at SelTable's current row, so the table must be in edit state
        // before the editor opens.
        grid_SelItem->setEditTriggers(QAbstractItemView::AllEditTriggers);
        SelTable->Edit();
        grid_SelItem->edit(grid_SelItem->model()->index(SelTable->CurrentRow(), column));
        return;
    }
    // A press anywhere else keeps what was typed and closes the column for typing.
    grid_SelItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (SelTable->State() == TDataSetState::dsEdit || SelTable->State() == TDataSetState::dsInsert)
        SelTable->Post();
    // Only a row about to be ticked is checked, before the base click sets the tick, using the
    // quantity just posted.
    if (name == kSelFlag && !IsTicked()) {
        const TSelSoRow row = current_row(SelTable);
        selso_check_tick(row.SendQty, row.EnableQty, row.OnHand);
    }
    Tfrm_zSelItem::grid_SelItemCellClick(column);
}

void Tfrm_SelSO::ProcessSelItem()
{
    // Posting first makes current_row read the quantity still being typed.
    if (SelTable->State() == TDataSetState::dsEdit)
        SelTable->Post();
    // A single row whose order number is empty counts as no data.
    if (!SelTable->Active() || SelTable->IsEmpty()
        || (SelTable->RecordCount() == 1 && field_trimmed(*SelTable, "ovtxno").isEmpty()) || !m_lines
        || !m_lines->Active())
        raise_error(QStringLiteral("错误:没有可导入的订单数据 !"));

    TakeOverSteps steps;
    // A row goes over only with a quantity within what can be delivered, and an order line once per
    // delivery.
    steps.Taken = [this] {
        const TSelSoRow row = current_row(SelTable);
        return !selso_row_importable(row) || m_lines->Locate(QStringLiteral("SOSOURCENO"), row.SoSourceNo);
    };
    steps.Check = [this] { sale_check_import_row(current_row(SelTable)); };
    steps.Add = [this] {
        const TSelSoRow row = current_row(SelTable);
        // Lines are numbered from LineSeq + 1, and LineSeq advances only after the append returns.
        ImportedAmount += sale_append_imported_line(*m_lines, KeyNo, LineSeq + 1, row);
        ++LineSeq;
        // The stock tally is keyed by item and warehouse, so two order lines of the same item and
        // warehouse add up.
        Stock.Add(TStockTally::Key(row.ItemNo, row.WhVno), row.SendQty);
    };
    TakeOverTickedRows(steps);
}

#include "moc_selso.cpp"
