/*
 * Adapts a client dataset to Qt's table model. Each view column maps through m_columns to a
 * dataset field index, and each row maps to a dataset row. setDataSet swaps datasets inside one
 * model reset: it drops the old signal connections, rebuilds the columns and connects the new
 * dataset. After that, the dataset's own signals drive the begin/end pairs Qt needs for resets,
 * inserts and removals. Moves, edits and sorts run through guarded, which turns the dataset's
 * refusals into editFailed and a false result.
 */
#include "dataaccess/client/dataset_model.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"

// Returns true only when work ran to its end; exceptions other than AppError and SilentAbort are
// not caught here and propagate to the caller.
template <typename F>
bool DataSetModel::guarded(F &&work)
{
    try {
        work();
        return true;
    } catch (const AppError &e) {
        emit editFailed(e.message());
    } catch (const SilentAbort &) {
        emit editFailed(QString());
    }
    return false;
}

DataSetModel::DataSetModel(TdbOClientDataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
{
    setDataSet(dataset);
}

void DataSetModel::setDataSet(TdbOClientDataset *dataset)
{
    beginResetModel();
    // Without this, signals from the previous dataset would keep reaching the model after it shows
    // the new one.
    for (const auto &c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    // A remembered sort column belonged to the previous dataset's columns.
    m_sortColumn = -1;
    rebuildColumns();
    connectDataSet();
    endResetModel();
}

void DataSetModel::connectDataSet()
{
    if (!m_dataset)
        return;
    TdbOClientDataset *ds = m_dataset;
    m_connections << connect(ds, &TdbOClientDataset::aboutToReset, this, [this] { beginResetModel(); });
    // Columns are rebuilt between the two reset calls because a reopened dataset may have a
    // different set of fields.
    m_connections << connect(ds, &TdbOClientDataset::dataReset, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    m_connections << connect(ds, &TdbOClientDataset::rowsAboutToBeInserted, this,
                             [this](int first, int last) { beginInsertRows({}, first, last); });
    m_connections << connect(ds, &TdbOClientDataset::rowsInserted, this, [this] { endInsertRows(); });
    m_connections << connect(ds, &TdbOClientDataset::rowAboutToBeRemoved, this,
                             [this](int row) { beginRemoveRows({}, row, row); });
    m_connections << connect(ds, &TdbOClientDataset::rowRemoved, this, [this] { endRemoveRows(); });
    m_connections << connect(ds, &TdbOClientDataset::rowChanged, this, [this](int row) {
        // With no columns, index(row, -1) would be invalid, so no change is reported.
        if (!m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    m_connections << connect(ds, &TdbOClientDataset::currentRowChanged, this,
                             &DataSetModel::currentRowChanged);
    // The QPointer is already null by now; resetting to nullptr also clears the columns and the
    // stored connections.
    m_connections << connect(ds, &QObject::destroyed, this, [this] { setDataSet(nullptr); });
}

void DataSetModel::rebuildColumns()
{
    m_columns.clear();
    if (!m_dataset)
        return;
    // With no names given, every field is shown in dataset order.
    if (m_fieldNames.isEmpty()) {
        for (int i = 0; i < m_dataset->FieldCount(); ++i)
            m_columns << i;
        return;
    }
    // Names the dataset lacks are dropped. For example, names {"ID", "X"} over a dataset that only
    // has ID give one column.
    for (const QString &name : m_fieldNames)
        if (const TDataField *f = m_dataset->FindField(name))
            m_columns << f->Index();
}

void DataSetModel::setFieldNames(const QStringList &names)
{
    beginResetModel();
    m_fieldNames = names;
    rebuildColumns();
    endResetModel();
}

void DataSetModel::setHeaderCaptions(const QStringList &captions)
{
    m_captions = captions;
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void DataSetModel::setHeaderCaption(int column, const QString &caption)
{
    if (column < 0)
        return;
    // Pads the list with empty captions so a later column can be captioned; an empty caption falls
    // back to the field name in headerData.
    while (m_captions.size() <= column)
        m_captions << QString();
    m_captions[column] = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

TDataField *DataSetModel::fieldAt(int column) const
{
    if (!m_dataset || column < 0 || column >= m_columns.size())
        return nullptr;
    return m_dataset->Field(m_columns.at(column));
}

int DataSetModel::columnOfField(const QString &name) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (fieldAt(c)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataSetModel::currentRow() const
{
    return m_dataset ? m_dataset->CurrentRow() : -1;
}

void DataSetModel::setCurrentRow(int row)
{
    // The model's rows are zero-based while setRecNo is one-based, so row 0 moves to record 1.
    if (m_dataset && row >= 0 && row < rowCount() && row != m_dataset->CurrentRow())
        guarded([&] { m_dataset->setRecNo(row + 1); });
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // An inactive dataset shows no rows but keeps its columns.
    if (parent.isValid() || !m_dataset || !m_dataset->Active())
        return 0;
    return m_dataset->RowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    const TDataField *f = fieldAt(index.column());
    if (!f || index.row() >= rowCount())
        return {};
    const QVariant v = m_dataset->FieldValue(index.row(), f->Index());
    switch (role) {
    case Qt::DisplayRole:
        return field_value_text(v);
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        if (is_numeric_type(f->DataType()))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < m_captions.size() && !m_captions.at(section).isEmpty())
        return m_captions.at(section);
    const TDataField *f = fieldAt(section);
    return f ? QVariant(f->FieldName()) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    const TDataField *f = fieldAt(index.column());
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell is editable only when neither the dataset nor the field is read-only.
    if (!m_dataset->ReadOnly() && !f->ReadOnly())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    TDataField *f = fieldAt(index.column());
    if (role != Qt::EditRole || !f || index.row() >= rowCount())
        return false;
    const int row = index.row();
    return guarded([&] {
        if (row != m_dataset->CurrentRow())
            m_dataset->setRecNo(row + 1);
        // A move that left the dataset on another row without throwing is turned into a failure,
        // so the value is never written into whichever row happens to be current.
        if (m_dataset->CurrentRow() != row)
            raise_error(QStringLiteral("Cannot move to the edited row"));
        m_dataset->Edit();
        f->setValue(value);
    });
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    const TDataField *f = fieldAt(column);
    if (!f)
        return;
    // The sort state is recorded only when SortBy succeeded, so sortColumn keeps describing the
    // order the rows are actually in.
    if (guarded([&] { m_dataset->SortBy(f->FieldName(), order); })) {
        m_sortColumn = column;
        m_sortOrder = order;
    }
}

#include "moc_dataset_model.cpp"
