#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class TdbOClientDataset;
class TDataField;

// An item model over a client dataset for the grids. Columns are the dataset's fields, or the fields
// named by setFieldNames in that order; the rows are the dataset's rows, a row being inserted included.
// The model follows every change of the dataset (open, close, sort, inserted, edited and deleted rows)
// and reports the dataset's current row; editing a cell moves the dataset to that row and edits it there,
// so the dataset's own rules run. Sorting is local: it reorders the loaded rows, the server is not asked.
// Views call setData, sort and setCurrentRow from inside Qt's event handling, where no exception may pass:
// a rule that refuses (a failed post while moving, a read-only field) is reported by editFailed instead
// (an empty message for a silent abort) and the call returns without the change.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(TdbOClientDataset *dataset = nullptr, QObject *parent = nullptr);

    TdbOClientDataset *dataSet() const { return m_dataset; }
    void setDataSet(TdbOClientDataset *dataset);

    // Field names shown as columns; empty: every field of the dataset. Names the dataset lacks are skipped.
    void setFieldNames(const QStringList &names);
    QStringList fieldNames() const { return m_fieldNames; }
    // Captions by column; a column without one shows its field name.
    void setHeaderCaptions(const QStringList &captions);
    void setHeaderCaption(int column, const QString &caption);

    TDataField *fieldAt(int column) const;
    int columnOfField(const QString &name) const; // -1 when not shown

    int currentRow() const;      // the dataset's current row, -1 when none
    void setCurrentRow(int row); // moves the dataset (posting a pending change first)

    // The column and order of the last sort(), -1 before any.
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    void currentRowChanged(int row);
    void editFailed(const QString &message);

private:
    void rebuildColumns();
    void connectDataSet();
    template <typename F>
    bool guarded(F &&work);

    QPointer<TdbOClientDataset> m_dataset;
    QStringList m_fieldNames;
    QList<int> m_columns; // field index per column
    QStringList m_captions;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QList<QMetaObject::Connection> m_connections;
};
