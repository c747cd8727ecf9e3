/*
 * Shows a DataSetModel in a table view, with TKWGridProxy in between adding the grid's titles,
 * display formats, tick boxes and the grey and yellow colours. Column settings from setColumns or
 * setup_grid_columns are looked up by field name at each use, so they follow the model's fields in
 * any order. The view's current row and the dataset's current row follow each other, with
 * m_syncing stopping the echo, and a move the dataset refuses puts the view back. Title clicks
 * sort the dataset through SortByTitle and highlight that title, and columns widen to fit the rows
 * loaded, inserted or changed.
 */
#include "framework/kwdbgrid.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dataset_model.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/text_lists.h"
#include "framework/display_format.h"
#include "framework/error_guard.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QRegularExpression>

#include <algorithm>

// Shows the dataset model with the grid's titles, formats and title colours.
class TKWGridProxy : public QIdentityProxyModel
{
public:
    // The grid is the proxy's parent, so the raw pointer stays valid for the proxy's whole life.
    TKWGridProxy(TKWDBGrid *grid)
        : QIdentityProxyModel(grid)
        , m_grid(grid)
    {}

    QVariant data(const QModelIndex &index, int role) const override
    {
        if ((role == Qt::DisplayRole || role == Qt::CheckStateRole) && index.isValid()) {
            const QModelIndex source = mapToSource(index);
            const TDataField *field = m_grid->m_model->fieldAt(source.column());
            // a yes/no column shows a tick box, not "true" and "false"; the screen decides what a click
            // does, so the box is drawn but not made checkable here
            if (field && field->DataType() == TFieldType::ftBoolean) {
                if (role == Qt::DisplayRole)
                    return QString();
                // The stored value is read in EditRole, so the tick follows the data rather than a
                // display text.
                return m_grid->m_model->data(source, Qt::EditRole).toBool() ? Qt::Checked : Qt::Unchecked;
            }
            if (field && role == Qt::DisplayRole)
                return m_grid->formatValue(field, m_grid->m_model->data(source, Qt::EditRole));
        }
        // Grey marks read-only columns only on a grid where editing is turned on; a browse-only
        // grid, the default, shows them plainly.
        if (role == Qt::BackgroundRole && index.isValid()
            && m_grid->editTriggers() != QAbstractItemView::NoEditTriggers
            && m_grid->isColumnReadOnly(index.column()))
            return QBrush(QColor(200, 200, 200));
        return QIdentityProxyModel::data(index, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (index.isValid() && m_grid->isColumnReadOnly(index.column()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The same test as flags, so a write through the proxy is refused even without an editor.
        if (index.isValid() && m_grid->isColumnReadOnly(index.column()))
            return false;
        return QIdentityProxyModel::setData(index, value, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The vertical header is only the row indicator, so rows carry no numbers.
        if (orientation == Qt::Vertical)
            return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
        const TDataField *field = m_grid->m_model->fieldAt(section);
        switch (role) {
        case Qt::DisplayRole:
            if (field) {
                const TKWGridColumn *column = m_grid->columnSpec(field->FieldName());
                // An empty title falls back to the source model's header text.
                if (column && !column->Title.isEmpty())
                    return column->Title;
            }
            break;
        case Qt::BackgroundRole: {
            return QBrush(m_grid->isTitleHighlighted(section) ? QColor(Qt::yellow)
                                                              : QColor(TKWDBGrid::FixedColor));
        }
        default:
            break;
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    TKWDBGrid *m_grid;
};

// Takes the last "order by" in the statement and tells whether a whole word "desc" follows
// anywhere after it. "order by a desc" and "order by a desc, b" both give true, "order by a" gives
// false, and so does a statement without order by.
bool sql_orders_descending(const QString &sql)
{
    static const QRegularExpression orderBy(QStringLiteral("\\border\\s+by\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression desc(QStringLiteral("\\bdesc\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    qsizetype start = -1;
    for (auto it = orderBy.globalMatch(sql); it.hasNext();)
        start = it.next().capturedEnd();
    return start >= 0 && desc.match(sql, start).hasMatch();
}

TKWDBGrid::TKWDBGrid(QWidget *parent)
    : QTableView(parent)
{
    // Created without a dataset; setDataSet attaches one later.
    m_model = new DataSetModel(nullptr, this);
    m_proxy = new TKWGridProxy(this);
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);

    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(GridColor));
    pal.setColor(QPalette::Button, QColor(FixedColor));
    setPalette(pal);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A grid shows rows; a screen that lets a cell be typed into says so itself.
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The one fixed column: a narrow row indicator.
    verticalHeader()->setVisible(true);
    verticalHeader()->setDefaultSectionSize(22);
    // Rows 22 pixels high, and a 12-pixel vertical header serving as the row indicator.
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // a column set a pixel wide keeps a value out of sight; the style's least width would show it
    horizontalHeader()->setMinimumSectionSize(1);
    // The hand over the titles tells that a click sorts.
    horizontalHeader()->setCursor(Qt::PointingHandCursor);
    // Qt's own sorting stays off: title clicks go to titleClick, which sorts the dataset itself.
    setSortingEnabled(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(this, [this](int column) { titleClick(column); }));
    // After a reset, the settings are applied to the new columns and the view moves to the
    // dataset's row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        followDataSetRow(m_model->currentRow());
    });
    connect(m_model, &DataSetModel::currentRowChanged, this, [this](int row) { followDataSetRow(row); });
    // New and changed rows may need wider columns: a line added on a document screen, a value typed.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) { fitColumns(first, last, false); });
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                if (topLeft.isValid() && bottomRight.isValid())
                    fitColumns(topLeft.row(), bottomRight.row(), false);
            });
    // Refused cell edits are shown as error messages; an empty message shows nothing.
    connect(m_model, &DataSetModel::editFailed, this, [](const QString &message) {
        if (!message.isEmpty())
            show_message_kind(message, mkError);
    });
}

TKWDBGrid::~TKWDBGrid() = default;

void TKWDBGrid::setDataSet(TdbOClientDataset *dataset)
{
    // A new dataset starts the in-memory sort cycle again at ascending.
    m_memorySortTag = 0;
    m_model->setDataSet(dataset);
}

TdbOClientDataset *TKWDBGrid::dataSet() const
{
    return m_model->dataSet();
}

void TKWDBGrid::setColumns(const QList<TKWGridColumn> &columns)
{
    // Formats from the columns are added to m_formats; formats already there for other fields
    // stay, as the map is not cleared here.
    m_columns = columns;
    QStringList names;
    for (const TKWGridColumn &column : columns) {
        names << column.FieldName;
        if (!column.DisplayFormat.isEmpty())
            m_formats.insert(column.FieldName.toUpper(), column.DisplayFormat);
    }
    // The model then shows the listed fields, and applyColumns sets their hiding and widths.
    m_model->setFieldNames(names);
    applyColumns();
}

void TKWDBGrid::setDisplayFormat(const QString &fieldName, const QString &format)
{
    m_formats.insert(fieldName.toUpper(), format);
    viewport()->update();
}

void TKWDBGrid::setColumnReadOnly(const QString &fieldName, bool readOnly)
{
    if (readOnly)
        m_readOnlyFields.insert(fieldName.toUpper());
    else
        m_readOnlyFields.remove(fieldName.toUpper());
    viewport()->update();
}

// A column is locked by setColumnReadOnly or by its own ReadOnly setting; a column without a field
// never is.
bool TKWDBGrid::isColumnReadOnly(int column) const
{
    const TDataField *field = m_model->fieldAt(column);
    if (!field)
        return false;
    // (a read-only field the model already keeps from typing)
    if (m_readOnlyFields.contains(field->FieldName().toUpper()))
        return true;
    const TKWGridColumn *settings = columnSpec(field->FieldName());
    return settings && settings->ReadOnly;
}

// Case-insensitive linear search. The pointer points into m_columns and stays valid only until
// setColumns replaces the list.
const TKWGridColumn *TKWDBGrid::columnSpec(const QString &fieldName) const
{
    for (const TKWGridColumn &column : m_columns) {
        if (column.FieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &column;
    }
    return nullptr;
}

void TKWDBGrid::applyColumns()
{
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const TDataField *field = m_model->fieldAt(c);
        const TKWGridColumn *column = field ? columnSpec(field->FieldName()) : nullptr;
        // A column without settings stays shown, and a negative Width leaves the current width.
        setColumnHidden(c, column && !column->Visible);
        if (column && column->Width >= 0)
            setColumnWidth(c, column->Width);
    }
    // With no rows last is -1, so only the titles are measured.
    fitColumns(0, m_model->rowCount() - 1, true);
}

// Only widens: a column already wider than needed keeps its width. At most FitRows rows from first
// are measured, and no column grows past MaxFitChars average characters. A row inserted at 10
// measures only row 10.
void TKWDBGrid::fitColumns(int first, int last, bool withTitles)
{
    const int columns = m_proxy->columnCount();
    if (columns == 0)
        return;
    first = std::max(first, 0);
    last = std::min(last, first + FitRows - 1);
    last = std::min(last, m_proxy->rowCount() - 1);
    const int widest = fontMetrics().averageCharWidth() * MaxFitChars;
    for (int c = 0; c < columns; ++c) {
        if (isColumnHidden(c))
            continue;
        const TDataField *field = m_model->fieldAt(c);
        const TKWGridColumn *set = field ? columnSpec(field->FieldName()) : nullptr;
        // A column set narrower than MinFitWidth is left alone, so a width of 1 keeps its value
        // out of sight.
        if (set && set->Width >= 0 && set->Width < MinFitWidth)
            continue;
        int needed = withTitles ? horizontalHeader()->sectionSizeHint(c) : 0;
        // A cell is drawn one pixel narrower than its column when the grid lines show, and a text one pixel
        // short of its room is cut with an ellipsis.
        const int line = showGrid() ? 1 : 0;
        for (int r = first; r <= last; ++r)
            needed = std::max(needed, sizeHintForIndex(m_proxy->index(r, c)).width() + line);
        needed = std::min(needed, widest);
        if (needed > columnWidth(c))
            setColumnWidth(c, needed);
    }
}

TDataField *TKWDBGrid::fieldAt(int column) const
{
    return m_model->fieldAt(column);
}

int TKWDBGrid::columnOfField(const QString &fieldName) const
{
    return m_model->columnOfField(fieldName);
}

QString TKWDBGrid::displayText(int row, int column) const
{
    return m_proxy->index(row, column).data(Qt::DisplayRole).toString();
}

QString TKWDBGrid::columnTitle(int column) const
{
    return m_proxy->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QString TKWDBGrid::formatValue(const TDataField *field, const QVariant &value) const
{
    // Null and invalid values show empty for every type.
    if (!value.isValid() || value.isNull())
        return QString();
    // Dates use the report date format, or yyyy/mm/dd when none is set, converted to Qt's form by
    // qt_date_format.
    const QString systemFormat =
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat();
    switch (field->DataType()) {
    case TFieldType::ftDate:
        return value.toDate().toString(qt_date_format(systemFormat));
    case TFieldType::ftDateTime: {
        // The time shows only when there is one, as the system's date-time text does.
        const QDateTime dt = value.toDateTime();
        const QString date = dt.date().toString(qt_date_format(systemFormat));
        // A value at exactly midnight shows only its date.
        return dt.time() == QTime(0, 0) ? date : date + dt.time().toString(QStringLiteral(" hh:mm:ss"));
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
        // Numbers use the format set for their field; a field with none passes an empty format to
        // format_float.
        return format_float(m_formats.value(field->FieldName().toUpper()), value.toDouble());
    default:
        return field_value_text(value);
    }
}

bool TKWDBGrid::isTitleHighlighted(int column) const
{
    if (!m_highlightOn)
        return false;
    // With highlighting on but no field named, the first column's title is highlighted.
    if (m_highlight.isEmpty())
        return column == 0;
    const TDataField *field = m_model->fieldAt(column);
    return field && field->FieldName().compare(m_highlight, Qt::CaseInsensitive) == 0;
}

void TKWDBGrid::clearHighlight()
{
    m_highlight.clear();
    m_highlightOn = false;
    // Emitted over all columns so the title colours repaint; an empty model needs none.
    if (m_proxy->columnCount() > 0)
        emit m_proxy->headerDataChanged(Qt::Horizontal, 0, m_proxy->columnCount() - 1);
}

void TKWDBGrid::setHighlightedField(const QString &fieldName)
{
    m_highlight = fieldName;
    m_highlightOn = true;
    if (m_proxy->columnCount() > 0)
        emit m_proxy->headerDataChanged(Qt::Horizontal, 0, m_proxy->columnCount() - 1);
}

void TKWDBGrid::SortByTitle(const QString &FieldName)
{
    // The destructor runs on every exit, including the early return and a raise from SortBy, so
    // the clicked name is always highlighted and remembered, even when nothing was sorted.
    struct Finally
    {
        TKWDBGrid *grid;
        QString field;
        ~Finally()
        {
            grid->setHighlightedField(field);
            grid->GridColumnFieldname = field;
        }
    } finally{this, FieldName};

    TdbOClientDataset *ds = dataSet();
    if (!ds || !ds->Active() || FieldName.isEmpty() || !ds->FindField(FieldName))
        return;
    // A dataset with a connection always sorts in its statement's direction, so repeated clicks do
    // not flip it.
    if (ds->Connection()) {
        // Rows of the request server keep the direction their statement asked for.
        ds->SortBy(FieldName,
                   sql_orders_descending(ds->SQLText()) ? Qt::DescendingOrder : Qt::AscendingOrder);
    } else if (FieldName.compare(GridColumnFieldname, Qt::CaseInsensitive) != 0 || m_memorySortTag == 1) {
        ds->SortBy(FieldName, Qt::AscendingOrder);
        m_memorySortTag = 0;
    } else {
        ds->SortBy(FieldName, Qt::DescendingOrder);
        m_memorySortTag = 1;
    }
}

void TKWDBGrid::setTitleSortEnabled(bool on)
{
    m_titleSort = on;
    horizontalHeader()->setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TKWDBGrid::titleClick(int column)
{
    if (m_titleSort) {
        const TDataField *field = fieldAt(column);
        SortByTitle(field ? field->FieldName() : QString());
    }
    // Emitted whether or not title sorting is on, after any sort.
    emit titleClicked(column);
}

// Moves the view to the dataset's row and keeps the column the cursor was in; row -1 clears the
// current index. m_syncing stops currentChanged from sending the move back to the dataset.
void TKWDBGrid::followDataSetRow(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row < 0) {
        setCurrentIndex(QModelIndex());
    } else if (currentIndex().row() != row) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        setCurrentIndex(m_proxy->index(row, qMax(0, column)));
    }
    m_syncing = false;
}

void TKWDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // A move within the same row leaves the dataset alone.
    if (m_syncing || !current.isValid() || current.row() == previous.row())
        return;
    m_syncing = true;
    // Moving the grid moves the dataset; a pending edit that cannot be posted keeps the grid where it was.
    m_model->setCurrentRow(current.row());
    m_syncing = false;
    // If the dataset stayed on another row, the view goes back to it.
    if (m_model->currentRow() != current.row())
        followDataSetRow(m_model->currentRow());
}

void setup_grid_columns(TKWDBGrid *Grid, const QString &Titles, const QString &Fields,
                        const QString &HighlightField)
{
    // "*" keeps the grid's current columns and highlight untouched; an empty Titles clears both
    // and stops.
    if (Titles == QLatin1String("*"))
        return;
    Grid->clearColumns();
    Grid->clearHighlight();
    if (Titles.isEmpty())
        return;
    const QStringList fields = split_commas(Fields);
    const QStringList titles = split_commas(Titles);
    // The two comma lists pair up by position, so their counts must match.
    if (fields.size() != titles.size())
        raise_error(QStringLiteral("No. of string parameter not matched: ") + Fields + QStringLiteral(" (")
                    + QString::number(fields.size()) + QStringLiteral(") <>") + Titles + QStringLiteral(" (")
                    + QString::number(titles.size()) + QStringLiteral(")"));
    QList<TKWGridColumn> columns;
    for (int i = 0; i < fields.size(); ++i) {
        TKWGridColumn column;
        const QString &item = fields.at(i);
        // An entry "NAME:80" gives field NAME width 80; a width that does not read as a number
        // leaves the column's default.
        const int colon = int(item.indexOf(QLatin1Char(':')));
        if (colon >= 0) {
            column.FieldName = item.left(colon);
            bool ok = false;
            const int width = item.mid(colon + 1).toInt(&ok);
            if (ok)
                column.Width = width;
        } else {
            column.FieldName = item;
        }
        column.Title = titles.at(i);
        // The title NODISPLAY keeps the field in the model but hides its column.
        column.Visible = column.Title != QLatin1String("NODISPLAY");
        columns << column;
    }
    Grid->setColumns(columns);
    for (const TKWGridColumn &column : std::as_const(columns)) {
        // This comparison is case-sensitive: the highlight is set only when HighlightField is
        // spelled exactly as in Fields.
        if (column.FieldName == HighlightField) {
            Grid->setHighlightedField(HighlightField);
            break;
        }
    }
}

#include "moc_kwdbgrid.cpp"
