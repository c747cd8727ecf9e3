/*
 * Backs the multi-select picker. The constructor builds the button bar and a read-only grid bound
 * to SelTable. LoadSelItem copies the rows of the pick query into SelTable and adds the Boolean
 * column selflag; clicks, Space and the two all/none buttons flip that flag. OK runs the
 * descendant's ProcessSelItem, which takes rows over through TakeOverTickedRows. Its running total
 * m_takenRows decides whether a picker that closes without Accept still answers "OK".
 */
#include "framework/zselitem.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/zselitem_rules.h"
#include "framework/display_format.h"
#include "framework/error_guard.h"
#include "framework/kwdbgrid.h"
#include "framework/widget_helpers.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the tick column added to SelTable. grid_SelItemCellClick compares it with lowercased
// field names, so it must stay lowercase.
const QString kSelFlag = QStringLiteral("selflag");
const QString kOk = QStringLiteral("OK");
const QString kCancel = QStringLiteral("CANCEL");

// Puts "insert" after the first item of a comma list; a list of one item is left alone.
QString insert_after_first(const QString &list, const QString &insert)
{
    const qsizetype comma = list.indexOf(QLatin1Char(','));
    if (comma < 0)
        return list;
    // For example, "Code,Name,Qty" with "选中" gives "Code,选中,Name,Qty".
    return list.left(comma + 1) + insert + QLatin1Char(',') + list.mid(comma + 1);
}

} // namespace

// Each clicked cell first makes its row SelTable's current record, then hands the view column to
// grid_SelItemCellClick. Each button handler runs through guarded.
Tfrm_zSelItem::Tfrm_zSelItem(QWidget *parent)
    : Tfrm_zform(parent)
{
    Panel_edit = new QFrame(this);
    Panel_edit->setObjectName(QStringLiteral("Panel_edit"));
    Panel_edit->setFrameShape(QFrame::StyledPanel);
    auto *editLayout = new QHBoxLayout(Panel_edit);
    editLayout->setContentsMargins(2, 2, 2, 2);
    btn_selAll = make_bar_button(Panel_edit, nullptr, "btn_selAll", QStringLiteral("全选"));
    btn_UnselAll = make_bar_button(Panel_edit, nullptr, "btn_UnselAll", QStringLiteral("全不选"));
    lblInfo = new QLabel(QStringLiteral("系统正在运行中,请稍候 ....   "), Panel_edit);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->hide();
    btn_ok = make_bar_button(Panel_edit, nullptr, "btn_ok", QStringLiteral("确定"),
                             QStringLiteral("确定并退出 (Accept)"));
    btn_exit = make_bar_button(Panel_edit, nullptr, "btn_exit", QStringLiteral("取消"),
                               QStringLiteral("取消 (Cancel)"));
    editLayout->addWidget(btn_selAll);
    editLayout->addWidget(btn_UnselAll);
    editLayout->addWidget(lblInfo);
    editLayout->addStretch(1);
    editLayout->addWidget(btn_ok);
    editLayout->addWidget(btn_exit);
    insertTopWidget(Panel_edit);

    SelTable = new TdbOClientDataset(this);
    SelTable->setObjectName(QStringLiteral("SelTable"));

    grid_SelItem = new TKWDBGrid(clientArea());
    grid_SelItem->setObjectName(QStringLiteral("grid_SelItem"));
    grid_SelItem->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_SelItem->setDataSet(SelTable);
    auto *areaLayout = new QVBoxLayout(clientArea());
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addWidget(grid_SelItem);
    resize(760, 460);

    // Space must reach eventFilter before the grid handles it, so that it ticks rather than moving
    // or editing.
    grid_SelItem->installEventFilter(this);

    connect(btn_selAll, &QToolButton::clicked, this, guarded(this, [this] { btn_selAllClick(); }));
    connect(btn_UnselAll, &QToolButton::clicked, this, guarded(this, [this] { btn_UnselAllClick(); }));
    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_exit, &QToolButton::clicked, this, guarded(this, [this] { btn_exitClick(); }));
    connect(grid_SelItem, &QAbstractItemView::clicked, this, guarded(this, [this](const QModelIndex &index) {
                if (!index.isValid() || !SelTable->Active())
                    return;
                // setRecNo counts from 1, so view row 0 is record 1.
                if (SelTable->CurrentRow() != index.row())
                    SelTable->setRecNo(index.row() + 1);
                grid_SelItemCellClick(index.column());
            }));
}

Tfrm_zSelItem::~Tfrm_zSelItem() = default;

void Tfrm_zSelItem::LoadSelItem()
{
    SelSql = pick_statement(SelSql, SelCondition);
    SelCondition = SelCondition.trimmed();
    TdbOClientDataset *query = read_rows_to_pick(SelSql);

    // The grid lets go while the rows are loaded, so it is not told of every row.
    grid_SelItem->setDataSet(nullptr);
    SelTable->Close();
    SelTable->ClearFieldDefs();
    // When the query is not active, columns and rows are 0, and SelTable is created with only
    // selflag and no rows.
    const int columns = query->Active() ? query->FieldCount() : 0;
    for (int c = 0; c < columns; ++c) {
        const TDataField *field = query->Field(c);
        SelTable->AddFieldDef(field->FieldName(), field->DataType(), field->Size());
    }
    // selflag comes after every query field, so query column c is SelTable column c in the copy
    // loop below.
    SelTable->AddFieldDef(kSelFlag, TFieldType::ftBoolean);
    SelTable->CreateDataSet();
    TDataField *flag = SelTable->FieldByName(kSelFlag);
    const int rows = query->Active() ? query->RowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        SelTable->Append();
        for (int c = 0; c < columns; ++c)
            SelTable->Field(c)->setValue(query->FieldValue(r, c));
        // Every loaded row starts unticked, whatever was ticked in an earlier load.
        flag->setAsBoolean(false);
        SelTable->Post();
    }
    // From here on the rows live only in SelTable.
    query->Close();
    sortSelTable();
    SelTable->First();

    QString titles = GridTitles;
    QString fields = GridFields;
    // Titles and fields get the same insertion so that they stay paired. A one-item list is left
    // alone, so the grid then has no tick column and tickColumn gives -1.
    titles = insert_after_first(titles, QStringLiteral("选中"));
    fields = insert_after_first(fields, kSelFlag);
    grid_SelItem->setDataSet(SelTable);
    setup_grid_columns(grid_SelItem, titles, fields, HighlightField);
    // The count is shown with thousands separators, e.g. 1234 as "记录数=1,234".
    SetStatusText(PanelMsg,
                  QStringLiteral("记录数=") + format_float(QStringLiteral("#,##0"), SelTable->RecordCount()));
}

void Tfrm_zSelItem::sortSelTable()
{
    QStringList names;
    // "a; ;b" gives the sort keys a and b. An empty or all-blank SortFields leaves the order as
    // loaded.
    for (const QString &name : SortFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    if (!names.isEmpty())
        SelTable->SortBy(names);
}

bool Tfrm_zSelItem::IsTicked() const
{
    // An inactive or empty table counts as unticked.
    if (!SelTable->Active() || SelTable->IsEmpty())
        return false;
    const TDataField *flag = SelTable->FindField(kSelFlag);
    return flag && flag->asBoolean();
}

int Tfrm_zSelItem::TickedCount() const
{
    const TDataField *flag = SelTable->Active() ? SelTable->FindField(kSelFlag) : nullptr;
    if (!flag)
        return 0;
    int count = 0;
    // Reads the flag by row index, so counting does not move the current record.
    for (int r = 0; r < SelTable->RowCount(); ++r)
        if (SelTable->FieldValue(r, flag->Index()).toBool())
            ++count;
    return count;
}

void Tfrm_zSelItem::grid_SelItemCellClick(int column)
{
    const TDataField *field = grid_SelItem->fieldAt(column);
    // Only a click in the tick column on an active, non-empty table flips anything; other columns
    // are ignored.
    if (!field || field->FieldName().toLower() != kSelFlag || !SelTable->Active() || SelTable->IsEmpty())
        return;
    const bool ticked = IsTicked();
    SelTable->Edit();
    SelTable->FieldByName(kSelFlag)->setAsBoolean(!ticked);
    SelTable->Post();
    // Moves the focus on after the flip.
    focusNextChild();
}

void Tfrm_zSelItem::btn_selAllClick()
{
    setAllTicks(true);
}

void Tfrm_zSelItem::btn_UnselAllClick()
{
    setAllTicks(false);
}

void Tfrm_zSelItem::setAllTicks(bool ticked)
{
    if (!SelTable->Active())
        return;
    // Repaints are held off while many rows are posted one by one.
    grid_SelItem->setUpdatesEnabled(false);
    auto busy = busy_cursor();
    lblInfo->show();
    int bookmark = SelTable->CurrentRow();
    // Puts the current record back only while its row still exists. It also re-enables repaints
    // and hides the notice.
    const auto finish = [&] {
        if (bookmark >= 0 && bookmark < SelTable->RowCount())
            SelTable->setRecNo(bookmark + 1);
        grid_SelItem->setUpdatesEnabled(true);
        lblInfo->hide();
    };
    try {
        sortSelTable();
        // The sort keeps the current record; come back to it where it now stands.
        bookmark = SelTable->CurrentRow();
        TDataField *flag = SelTable->FieldByName(kSelFlag);
        for (int r = 0; r < SelTable->RowCount(); ++r) {
            // Rows already in the wanted state are skipped, so only changed rows are edited and
            // posted.
            if (SelTable->FieldValue(r, flag->Index()).toBool() == ticked)
                continue;
            SelTable->setRecNo(r + 1);
            SelTable->Edit();
            flag->setAsBoolean(ticked);
            SelTable->Post();
        }
    } catch (...) {
        // On a failure the repaints and notice are restored without moving the record, and the
        // error goes on to the guarded caller.
        grid_SelItem->setUpdatesEnabled(true);
        lblInfo->hide();
        throw;
    }
    finish();
}

int Tfrm_zSelItem::TakeOverTickedRows(const TakeOverSteps &steps)
{
    int added = 0;
    if (!SelTable->Active())
        return added;
    auto busy = busy_cursor();
    lblInfo->show();
    // Taken is fixed before the passes, which move the current record through every ticked row.
    const int bookmark = SelTable->CurrentRow();
    const int flagIndex = SelTable->FieldByName(kSelFlag)->Index();
    const auto finish = [&] {
        if (bookmark >= 0 && bookmark < SelTable->RowCount())
            SelTable->setRecNo(bookmark + 1);
        lblInfo->hide();
        // The count is reported on failure too, so the user sees what did get added before an Add
        // raised.
        show_message_kind(QStringLiteral("新增记录 = ") + QString::number(added), mkInformation);
    };
    const auto forEachTicked = [&](const std::function<void()> &work) {
        for (int r = 0; r < SelTable->RowCount(); ++r) {
            if (!SelTable->FieldValue(r, flagIndex).toBool())
                continue;
            SelTable->setRecNo(r + 1);
            // A row already in the document is skipped in both passes and never counted.
            if (steps.Taken && steps.Taken())
                continue;
            work();
        }
    };
    try {
        // Every row is checked before any is added: a refusal in the middle takes nothing.
        if (steps.Check)
            forEachTicked([&] { steps.Check(); });
        forEachTicked([&] {
            steps.Add();
            ++added;
            // Unlike added, which counts one call, m_takenRows adds up over every call during the
            // picker's life. For example, 3 rows taken and then a later call refused still leaves
            // 3, and closedResult answers "OK".
            ++m_takenRows;
        });
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return added;
}

void Tfrm_zSelItem::btn_okClick()
{
    SelResult = kOk;
    try {
        ProcessSelItem();
    } catch (...) {
        // The picker stays open; it answers "OK" only when rows did go over, so that the caller counts them.
        SelResult = closedResult();
        throw;
    }
    accept();
}

void Tfrm_zSelItem::btn_exitClick()
{
    // Cancel still answers "OK" if earlier calls took rows over.
    SelResult = closedResult();
    close();
}

QString Tfrm_zSelItem::closedResult() const
{
    // Lines already in the calling document must be counted there even when the picker is left
    // with Cancel after a later failure.
    return m_takenRows > 0 ? kOk : kCancel;
}

int Tfrm_zSelItem::tickColumn() const
{
    return grid_SelItem->columnOfField(kSelFlag);
}

void Tfrm_zSelItem::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        event->accept();
        // Key events do not pass through guarded connections, so run_guarded reports any error
        // here.
        run_guarded([this] { btn_exitClick(); });
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        // Enter that ends the typing of a cell (a quantity to take) only ends it.
        QWidget *focused = QApplication::focusWidget();
        // A focused widget inside the grid other than the grid itself is a cell editor. Enter
        // there only commits the cell and does not confirm the picker.
        if (focused && focused != grid_SelItem && grid_SelItem->isAncestorOf(focused))
            return;
        // Enter confirms only when the OK button can be pressed.
        if (btn_ok->isEnabled() && btn_ok->isVisible())
            run_guarded([this] { btn_okClick(); });
        return;
    }
    Tfrm_zform::keyPressEvent(event);
}

bool Tfrm_zSelItem::eventFilter(QObject *watched, QEvent *event)
{
    // Space on a row of the grid (not while a cell is typed into: the keys then go to its editor) ticks it
    // as a click in the tick column does, and the grid keeps the focus for the next row.
    if (watched == grid_SelItem && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
        && !(static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier)) {
        const int column = tickColumn();
        // Without a tick column the Space goes on to the grid as usual.
        if (column < 0)
            return false;
        run_guarded([&] { grid_SelItemCellClick(column); });
        grid_SelItem->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return Tfrm_zform::eventFilter(watched, event);
}

void Tfrm_zSelItem::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    if (SelTable->Active() && !SelTable->IsEmpty()) {
        // qMax turns a CurrentRow of -1 into the first row, and a missing tick column into column
        // 0.
        const int row = qMax(0, SelTable->CurrentRow());
        const int column = qMax(0, tickColumn());
        grid_SelItem->setCurrentIndex(grid_SelItem->model()->index(row, column));
    }
    // Set before the dialog picks its first control: the window gives the focus back to this one.
    grid_SelItem->setFocus(Qt::OtherFocusReason);
}

void Tfrm_zSelItem::FormClose(QCloseEvent *event)
{
    // Covers Esc, Cancel and the window's close box: the answer then depends only on rows already
    // taken.
    if (result() != QDialog::Accepted)
        SelResult = closedResult();
    // SelTable is closed on every close, so reusing the picker needs another LoadSelItem.
    SelTable->Close();
    Tfrm_zform::FormClose(event);
}

#include "moc_zselitem.cpp"
