/*
 * Builds and fills the display dataset behind a list's detail grid for the lines of a trustee
 * case. Attach makes that dataset once, with one field for each entry of the column table, and
 * binds it to the grid. Fill uses the dataset without checking for null, so Attach must run first.
 * Fill copies each source row into a display row, rounds the amount columns and writes them as
 * text, and sums them into totals by column for the footer. install_trustee_list_views registers
 * this view for the "JOBCASE_N" list.
 */
#include "trustee/case_lines_view.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "framework/display_format.h"
#include "framework/kwdbgrid.h"

#include <QStyledItemDelegate>

#include <cmath>

namespace {

// One display column: the field name it has in both the source and the display dataset, its field
// type and size, and whether it is an amount that is rounded, shown as text and totalled.
struct CaseLineColumn
{
    const char *name;
    TFieldType type;
    int size;
    bool amount;
};
const CaseLineColumn kCaseLineColumns[] = {
    {"seqno", TFieldType::ftFloat, 0, false},
    {"creditorid", TFieldType::ftString, 10, false},
    {"creditorname", TFieldType::ftString, 50, false},
    {"soaamount", TFieldType::ftString, 15, true},
    {"soapercentdisp", TFieldType::ftString, 15, true},
    {"prediv", TFieldType::ftString, 1, false},
    {"podreturned", TFieldType::ftString, 1, false},
    {"podamount", TFieldType::ftString, 15, true},
    {"podpercentdisp", TFieldType::ftString, 15, true},
    {"preamount", TFieldType::ftString, 15, true},
    {"prepercentdisp", TFieldType::ftString, 15, true},
    {"totalpaiddisp", TFieldType::ftString, 15, true},
    {"totalreservedisp", TFieldType::ftString, 15, true},
};

// rightJustified pads the formatted text on the left with blanks to at least eight characters and
// leaves longer text whole, so "5.00" gets four leading blanks.
QString format_line_amount(double value)
{
    return format_float(QStringLiteral("#,##0.00"), value).rightJustified(8, QLatin1Char(' '));
}

// Every column of a case's line display reads right-aligned, the text columns too.
class RightAlignedDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base class fills the option, so it replaces any alignment the model
        // supplied.
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

void TCaseLinesView::Attach(Tfrm_zlst_n &list)
{
    // The dataset and the delegate are made only on the first Attach, so a repeated Attach does
    // not add the field definitions a second time.
    if (!m_display) {
        m_display = new TdbOClientDataset(&list);
        m_display->setObjectName(QStringLiteral("cds_DisplayLines"));
        for (const CaseLineColumn &c : kCaseLineColumns)
            m_display->AddFieldDef(QLatin1String(c.name), c.type, c.size);
        list.Grid_detail->setItemDelegate(new RightAlignedDelegate(list.Grid_detail));
    }
    // CreateDataSet runs only when the dataset is inactive.
    if (!m_display->Active())
        m_display->CreateDataSet();
    list.Grid_detail->setDataSet(m_display);
}

void TCaseLinesView::Fill(Tfrm_zlst_n &list, const TdbOClientDataset &lines)
{
    // This is dereferenced unchecked, so Fill requires a prior Attach.
    TdbOClientDataset *display = m_display;
    display->EmptyDataSet();
    // Only amount columns get a total, and each starts at zero, so an empty source still gives a
    // footer of zeros.
    QHash<QString, double> totals;
    for (const CaseLineColumn &c : kCaseLineColumns) {
        if (c.amount)
            totals.insert(QLatin1String(c.name), 0.0);
    }
    // A column the source lacks reads as a null QVariant. It becomes 0 in an amount column and
    // clears a field in any other column.
    const auto lineValue = [&lines](int row, const char *name) {
        const TDataField *f = lines.FindField(QLatin1String(name));
        return f ? lines.FieldValue(row, f->Index()) : QVariant();
    };
    // An inactive source counts as having no rows.
    const int rows = lines.Active() ? lines.RowCount() : 0;
    for (int row = 0; row < rows; ++row) {
        // lines paid before the dividend stay out of the proof-of-debt totals
        const bool preDividend = lineValue(row, "prediv").toString().trimmed() == QLatin1String("Y");
        display->Append();
        for (const CaseLineColumn &c : kCaseLineColumns) {
            const QString name = QLatin1String(c.name);
            const QVariant value = lineValue(row, c.name);
            TDataField *target = display->FieldByName(name);
            if (c.amount) {
                // the total is that of the column as shown, to the cent
                const double shown = std::round(value.toDouble() * 100.0) / 100.0;
                target->setValue(format_line_amount(shown));
                const bool proofOfDebt =
                    name == QLatin1String("podamount") || name == QLatin1String("podpercentdisp");
                // A proof-of-debt amount on a pre-dividend line is shown but not added. Every
                // other amount is added.
                if (!(preDividend && proofOfDebt))
                    totals[name] += shown;
            } else if (value.isNull()) {
                target->Clear();
            } else if (c.type == TFieldType::ftFloat) {
                target->setValue(value.toDouble());
            } else {
                // Text longer than the column size is cut, so a 60-character creditor name keeps
                // its first 50.
                target->setValue(value.toString().left(c.size));
            }
        }
        display->Post();
    }
    // Returns to the first row, but only when at least one row was added.
    if (!display->IsEmpty())
        display->First();

    QHash<QString, QString> footer;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        footer.insert(it.key(), format_float(QStringLiteral("#,##0.00"), it.value()));
    list.ShowDetailFooter(footer);
}

void install_trustee_list_views()
{
    // The factory gives each JOBCASE_N list a view of its own.
    Tfrm_zlst_n::setLinesView(QStringLiteral("JOBCASE_N"), [] { return std::make_unique<TCaseLinesView>(); });
}
