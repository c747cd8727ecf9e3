#pragma once

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QCompleter;
class QTableView;
class TdbOClientConnection;
class TdbOClientDataset;
class TLookupRowsModel;
class TLookupNarrowModel;

// One column of a lookup's drop-down: a field of the list's rows, its title and its width in pixels (0:
// as wide as its contents).
struct TLookupColumn
{
    QString Field;
    QString Title;
    int Width = 0;
};

// The lookup box of the document screens: a drop-down over a memory table of rows (the first column is
// the code written into the bound field), showing the field of the edited record's current row. Picking
// a row while the record is being edited or inserted writes the code and runs OnPicked, which copies
// other columns of the picked row into the record. Showing the record's value never counts as a pick.
//
// The drop-down is a table with a title per column (SetListColumns; without it every field of the rows
// shows under its name) and as many rows as maxVisibleItems. Typing narrows it to the rows whose code or
// name (SetNameFields; by default the second field of the rows) starts with the text typed; Enter or Tab
// takes the code typed in full, else the first row left; Tab on a text no row has says so and stays.
class TDocLookup : public QComboBox
{
    Q_OBJECT
public:
    explicit TDocLookup(QWidget *parent = nullptr);
    ~TDocLookup() override;

    // Fetches the rows of sql with "MetaSql" into query, copies them into the memory table and closes
    // the query. The box is detached from its rows while they reload.
    void LoadList(TdbOClientConnection *connection, TdbOClientDataset *query, const QString &sql);
    // Empties the list (a list that depends on what is not chosen yet); nothing is asked of the server.
    void ClearList();
    TdbOClientDataset *List() const { return m_list; }

    void setDataField(TdbOClientDataset *dataset, const QString &fieldName);
    TdbOClientDataset *dataSet() const { return m_dataset; }
    QString fieldName() const { return m_fieldName; }

    // The drop-down's columns in their order. The code column always comes first: when columns do not
    // start with it, it is put in front under its field name.
    void SetListColumns(const QList<TLookupColumn> &columns);
    QList<TLookupColumn> ListColumns() const { return m_columns; }
    // The fields of the rows whose start narrows the list as well as the code.
    void SetNameFields(const QStringList &fields);

    // Column `column` of the picked row (in the order of the statement's columns); null when no row is
    // picked.
    QVariant ListValue(int column) const;
    // The same by field name; null when no row is picked or the rows have no such field.
    QVariant ListValue(const QString &field) const;
    // Picks the row whose code is code (as a click in the drop-down does); false when there is none.
    bool Pick(const QString &code);
    // Shows the bound field's value again.
    void Refresh();

    // The codes of the rows the drop-down offers for the text typed so far (every row before typing).
    QStringList NarrowedCodes() const;
    // The table of the drop-down, and the one that follows the typing.
    QTableView *ListView() const { return m_view; }
    QTableView *NarrowedView() const { return m_narrowView; }

    std::function<void()> OnPicked;
    // The refusal of a typed text no row has, when the screen knows better than "not found" (a code that
    // exists but is not offered); an empty answer keeps the usual one.
    std::function<QString(const QString &typed)> NotFoundMessage;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    // The row a typed text stands for: the code typed in full, else the first row left by the typing; -1
    // for none.
    int rowOfTyped(const QString &text) const;
    // What the box shows when nothing is typed: the bound field's code, else the picked row's.
    QString shownCode() const;
    void picked(int index);
    void refill();
    void typedText();
    void textTyped(const QString &text);
    void applyColumns(QTableView *view) const;

    TdbOClientDataset *m_list;
    TLookupRowsModel *m_rows = nullptr;
    TLookupNarrowModel *m_narrowed = nullptr;
    QCompleter *m_completer = nullptr;
    QTableView *m_view = nullptr;
    QTableView *m_narrowView = nullptr;
    QList<TLookupColumn> m_columns;
    QStringList m_nameFields;
    QPointer<TdbOClientDataset> m_dataset;
    QString m_fieldName;
    bool m_loading = false;
};
