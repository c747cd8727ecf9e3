#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTableView>

class DataSetModel;
class TDataField;
class TdbOClientDataset;
class TKWGridProxy;

// One column of the grid: the field it shows, its width in pixels (-1 keeps the default), its title
// (empty: the field name), whether it is shown, a number format for float fields, and whether its cells
// refuse typing even where the grid lets other cells be edited (a name that comes with its code).
struct TKWGridColumn
{
    QString FieldName;
    int Width = -1;
    QString Title;
    bool Visible = true;
    QString DisplayFormat;
    bool ReadOnly = false;
};

// The in-house data grid: the house colours, a row indicator, whole-row selection and a local sort of
// its rows when a column title is clicked. It takes no typing unless a screen sets edit triggers. It shows
// a dataset through DataSetModel; without columns set it shows every field of the dataset.
// A column is never narrower than its title and the texts of its rows (a 12-character document number,
// an item's size text), up to MaxFitChars characters: the width a screen sets is the least it gets.
// A column set narrower than MinFitWidth pixels was made so on purpose (a value kept out of sight) and
// keeps its width.
class TKWDBGrid : public QTableView
{
    Q_OBJECT
public:
    static constexpr QRgb GridColor = 0xD9EAF7;  // the rows
    static constexpr QRgb FixedColor = 0xA4C4EB; // titles and the indicator column
    static constexpr int MaxFitChars = 40;
    static constexpr int MinFitWidth = 8;
    // Rows looked at when a column is fitted to its texts: the first ones after a reload, the changed ones
    // after an edit.
    static constexpr int FitRows = 200;

    explicit TKWDBGrid(QWidget *parent = nullptr);
    ~TKWDBGrid() override;

    void setDataSet(TdbOClientDataset *dataset);
    TdbOClientDataset *dataSet() const;
    DataSetModel *dataModel() const { return m_model; }

    // The columns in grid order; an empty list shows every field.
    void setColumns(const QList<TKWGridColumn> &columns);
    const QList<TKWGridColumn> &columns() const { return m_columns; }
    void clearColumns() { setColumns({}); }
    // Number format of a field's cells (see format_float); also for fields shown without set columns.
    void setDisplayFormat(const QString &fieldName, const QString &format);
    // A column whose cells cannot be typed into, whatever the edit triggers; kept across setColumns. Such
    // cells are grey while the grid lets other cells be edited. (A read-only field is never typed into
    // either.)
    void setColumnReadOnly(const QString &fieldName, bool readOnly = true);
    bool isColumnReadOnly(int column) const;

    // The field shown in a grid column (view column), nullptr when there is none.
    TDataField *fieldAt(int column) const;
    int columnOfField(const QString &fieldName) const; // -1 when not shown
    // The text a cell shows, by row and grid column.
    QString displayText(int row, int column) const;
    QString columnTitle(int column) const;

    // The field of the last sort, set after every sort (also a failed one).
    QString GridColumnFieldname;

    // Sorts the rows on a field and colours that column's title yellow. A dataset of the request server
    // sorts ascending, or descending when its statement orders descending; an in-memory table sorts
    // ascending on a new field and toggles the order on the same field.
    void SortByTitle(const QString &FieldName);
    // Whether a title click sorts (on by default). A grid whose screen gives no title sort turns it off:
    // a click then changes neither the order nor the yellow title; titleClicked still follows.
    void setTitleSortEnabled(bool on);
    bool titleSortEnabled() const { return m_titleSort; }
    // The field whose title is coloured yellow; an empty name colours the first column's title.
    QString highlightedField() const { return m_highlight; }
    void setHighlightedField(const QString &fieldName);
    // No title coloured.
    void clearHighlight();
    bool isTitleHighlighted(int column) const;

signals:
    // A title was clicked (after the sort).
    void titleClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class TKWGridProxy;

    const TKWGridColumn *columnSpec(const QString &fieldName) const;
    QString formatValue(const TDataField *field, const QVariant &value) const;
    void applyColumns();
    // Widens the shown columns to their titles (withTitles) and the texts of rows first..last.
    void fitColumns(int first, int last, bool withTitles);
    void followDataSetRow(int row);
    void titleClick(int column);

    DataSetModel *m_model;
    TKWGridProxy *m_proxy;
    QList<TKWGridColumn> m_columns;
    QHash<QString, QString> m_formats; // field (upper case) -> display format
    QSet<QString> m_readOnlyFields;    // upper case
    QString m_highlight;
    bool m_highlightOn = false;
    int m_memorySortTag = 0;
    bool m_titleSort = true;
    bool m_syncing = false;
};

// True when a statement orders descending: a whole-word DESC in its last ORDER BY clause. Column names
// that merely contain the letters ("DESCRIPTION") do not count.
bool sql_orders_descending(const QString &sql);

// Grid columns from two comma lists, item for item: Fields holds "NAME" or "NAME:width", Titles the
// captions; a title "NODISPLAY" hides its column; the column of HighlightField gets the yellow title.
// Titles "*" leaves the grid as it is; empty Titles removes the columns (every field shows).
// Raises "No. of string parameter not matched: ..." when the counts differ (the grid is then left
// without columns).
void setup_grid_columns(TKWDBGrid *Grid, const QString &Titles, const QString &Fields,
                        const QString &HighlightField);
