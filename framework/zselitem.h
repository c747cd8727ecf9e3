#pragma once

#include "framework/zform.h"

#include <functional>

class QFrame;
class QLabel;
class QToolButton;
class TKWDBGrid;
class TdbOClientDataset;

// The base of the multi-select pickers with which a document takes over lines of other documents: it
// runs a query, shows its rows with a tick column, lets the user tick rows one by one or all at once and
// hands the ticked rows to the descendant's ProcessSelItem.
//
// The caller creates the picker, sets the fields below, calls LoadSelItem, runs it modally and, when
// SelResult is "OK", reads LineSeq and ImportedAmount back. The fields get their starting values at
// construction (not in FormCreate, which a form made without make_form runs only when first shown and
// would wipe what the caller set).
class Tfrm_zSelItem : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zSelItem(QWidget *parent = nullptr);
    ~Tfrm_zSelItem() override;

    QString KeyNo; // key of the calling document, written into each imported line
    QString SelResult = QStringLiteral("CANCEL"); // "OK" after Accept
    int LineSeq = 0;                              // the last line number used; passed in and read back
    double ImportedAmount = 0;                    // sum of the amounts of the imported lines
    QString SelSql;                               // the select statement
    QString SelCondition;                         // appended to SelSql after a blank
    QString SortFields;                           // "a;b;c"
    QString GridTitles;                           // comma list of column titles
    QString GridFields;                           // comma list of fields, each optionally ":" width
    QString HighlightField;                       // field whose title is highlighted
    TdbOClientDataset *SelTable = nullptr;        // the rows shown, with the Boolean field selflag

    QFrame *Panel_edit = nullptr;
    QToolButton *btn_selAll = nullptr;
    QToolButton *btn_UnselAll = nullptr;
    QLabel *lblInfo = nullptr;
    QToolButton *btn_ok = nullptr;
    QToolButton *btn_exit = nullptr;
    TKWDBGrid *grid_SelItem = nullptr;

    // Runs SelSql (plus SelCondition) on the business module's query dataset and shows the rows, all
    // unticked, sorted on SortFields; the tick column comes second. SelSql keeps the condition appended,
    // so callers set SelSql again before each call.
    virtual void LoadSelItem();
    // Imports the ticked rows into the calling document; empty in the base. Descendants use
    // TakeOverTickedRows for the rows themselves.
    virtual void ProcessSelItem() {}

    // Handlers, public so that callers and tests drive the picker as the user does; they raise like the
    // slots they back.

    // A click in a grid column (view column) on SelTable's current row: the tick column flips the tick.
    virtual void grid_SelItemCellClick(int column);
    void btn_selAllClick();
    void btn_UnselAllClick();
    // SelResult "OK", ProcessSelItem, then the picker ends with OK. A refusal keeps it open.
    virtual void btn_okClick();
    void btn_exitClick();

    // The tick of SelTable's current row.
    bool IsTicked() const;
    int TickedCount() const;
    // Rows taken over into the calling document by this picker so far.
    int TakenRows() const { return m_takenRows; }

protected:
    // How the rows are taken over; each step works on SelTable's current row.
    struct TakeOverSteps
    {
        std::function<bool()> Taken; // already in the document: skipped, not counted (may be empty)
        std::function<void()> Check; // raises to refuse the row (may be empty)
        std::function<void()> Add;   // appends the row to the document, raising LineSeq and ImportedAmount
    };
    // Takes the ticked rows over in SelTable's order in two passes: every ticked row is checked first and
    // only when none is refused are they added, so a refusal leaves no half-taken lines and the caller's
    // line counter and amount stay in step with its lines. Shows the hourglass and lblInfo while it runs
    // and "新增记录 = " + the number added at the end, also when a check stops it. Returns that number.
    int TakeOverTickedRows(const TakeOverSteps &steps);

    void FormClose(QCloseEvent *event) override;
    // The picker opens in the grid on the current row (the first after LoadSelItem), so that the first
    // Space ticks that row and not every row through the button that would otherwise take the focus.
    void showEvent(QShowEvent *event) override;
    // The keyboard: Enter confirms (Accept), Esc cancels, Space in the grid ticks or unticks the row.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The grid column of the tick; -1 when the picker has none.
    int tickColumn() const;
    void setAllTicks(bool ticked);
    void sortSelTable();
    QString closedResult() const;

    int m_takenRows = 0;
};
