#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class TdbOClientConnection;
class TdbOClientDataset;

// The lookup box of the document screens: a drop-down over a memory table of rows (the first column is
// the code written into the bound field), showing the field of the edited record's current row. Picking
// a row while the record is being edited or inserted writes the code and runs OnPicked, which copies
// other columns of the picked row into the record. Showing the record's value never counts as a pick.
class TDocLookup : public QComboBox
{
    Q_OBJECT
public:
    explicit TDocLookup(QWidget *parent = nullptr);
    ~TDocLookup() override;

    // Fetches the rows of sql with "MetaSql" into query, copies them into the memory table and closes
    // the query. The box is detached from its rows while they reload.
    void LoadList(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql);
    TdbOClientDataset *List() const { return m_list; }

    void setDataField(TdbOClientDataset *dataset, const QString &fieldName);
    TdbOClientDataset *dataSet() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }

    // Column `column` of the picked row; null when no row is picked.
    QVariant ListValue(int column) const;
    // Picks the row whose code is code (as a click in the drop-down does); false when there is none.
    bool Pick(const QString &code);
    // Shows the bound field's value again.
    void Refresh();

    std::function<void()> OnPicked;

private:
    void picked(int index);
    void refill();
    void typedText();

    TdbOClientDataset *m_list;
    QPointer<TdbOClientDataset> m_dataset;
    QString m_fieldName;
    bool m_loading = false;
};
