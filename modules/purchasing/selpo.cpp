#include "modules/purchasing/selpo.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_values.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/small_helpers.h"
#include "modules/purchasing/open_po_lines_rules.h"

#include <QDate>

namespace {

TStockinImportRow current_row(const TdbOClientDataset *rows)
{
    TStockinImportRow row;
    row.PoVtxNo = field_trimmed(*rows, "vtxno");
    row.ItemNo = field_trimmed(*rows, "itemno");
    row.ItemCName = field_trimmed(*rows, "itemcname");
    row.Guige = field_trimmed(*rows, "guige");
    row.Pici = field_trimmed(*rows, "pici");
    row.BuyUser = field_trimmed(*rows, "buyuser");
    row.SourceNo = field_trimmed(*rows, "sourceno");
    row.WhUnitNo = field_trimmed(*rows, "whunitno");
    row.UnitCName = field_trimmed(*rows, "unitcname");
    row.WhVno = field_trimmed(*rows, "whvno");
    row.WhCName = field_trimmed(*rows, "whcname");
    // the difference of two stored quantities, held to the stored precision
    row.OpenQty = round_to(4, field_number(*rows, "chaqty"));
    row.UnitPrice = field_number(*rows, "unitprice");
    return row;
}

} // namespace

Tfrm_SelPO::Tfrm_SelPO(TdbOClientDataset *lines, QWidget *parent)
    : Tfrm_zSelItem(parent)
    , m_lines(lines)
{
    setWindowTitle(QStringLiteral("从采购订单中导入"));
}

Tfrm_SelPO::~Tfrm_SelPO() = default;

void Tfrm_SelPO::LoadSelItem()
{
    // Set afresh on every load: the base appends the condition to the statement itself.
    SelSql = stockin_open_po_lines_sql();
    SortFields = stockin_open_po_lines_sort();
    GridTitles = stockin_open_po_lines_grid_titles();
    GridFields = stockin_open_po_lines_grid_fields();
    Tfrm_zSelItem::LoadSelItem();
}

void Tfrm_SelPO::ProcessSelItem()
{
    if (!SelTable->Active() || SelTable->IsEmpty()
        || (SelTable->RecordCount() == 1 && field_trimmed(*SelTable, "vtxno").isEmpty()))
        raise_error(QStringLiteral("错误:没有可导入的订单数据 !"));
    if (!m_lines || !m_lines->Active())
        raise_error(QStringLiteral("错误:没有可导入的订单数据 !"));

    const QDate today = QDate::currentDate();
    TakeOverSteps steps;
    // An order line goes into a receipt once.
    steps.Taken = [this] {
        return m_lines->Locate(QStringLiteral("POSOURCENO"), field_trimmed(*SelTable, "sourceno"));
    };
    steps.Check = [this] { stockin_check_import_row(current_row(SelTable)); };
    steps.Add = [this, today] {
        const TStockinImportRow row = current_row(SelTable);
        // The line's own key is drawn with those of the other new lines when the receipt is saved.
        ImportedAmount += stockin_append_imported_line(*m_lines, KeyNo, LineSeq + 1, row, today, QString());
        ++LineSeq;
    };
    TakeOverTickedRows(steps);
}

#include "moc_selpo.cpp"
