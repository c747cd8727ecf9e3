/*
 * A generic document list that reads its definition from the list parameters of ProgramID and
 * shows headers in dm_master1's shared cds_MasterList, with the lines of the current header in
 * cds_DetailList. LoadNewListParameters must run first. It resets the process-wide condition and
 * order in g_state, opens the headers and hooks AfterScroll so that each move reloads the lines
 * and the button states. Searches and tab clicks rewrite that condition and order, then reopen the
 * headers through openMaster. Commands open the CHILDFORM form modally, then read the list again
 * and place the cursor on the saved key. Subsystems can register, per CHILDFORM, a lines view, a
 * row guard and a report launcher.
 */
#include "framework/zlst_n.h"

#include "framework/ui_language.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/dm/month_lock.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/busy_cursor.h"
#include "framework/display_format.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/widget_helpers.h"
#include "framework/zlst_n_rules.h"
#include "framework/list_query_rules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// One list of this kind is open at a time; its condition, order and last tab are kept per process.
struct ListQueryState
{
    // "1=2" matches no row, so a list opens empty until the user searches or asks for all rows.
    QString condition = QStringLiteral("1=2");
    QString order;
    int tabIndex = 0;
};
ListQueryState g_state;

// Empty until setReportLauncher installs one; btn_reportClick raises while it is empty.
Tfrm_zlst_n::ReportLauncher g_reportLauncher;

// The sort tab's own text holds the sort direction: btn_quicksearchClick and
// RequestTabControlChange compare against it to choose between descending and ascending.
const QString kSortDescendingTab = QStringLiteral("按所选列排序◆");
const QString kSortAscendingTab = QStringLiteral("按所选列排序□");

// The lines views installed by the subsystems, by CHILDFORM in upper case.
QHash<QString, Tfrm_zlst_n::LinesViewFactory> &lines_views()
{
    // A function-local static is built on first use, so subsystems can register at any time before
    // a list looks up its entry.
    static QHash<QString, Tfrm_zlst_n::LinesViewFactory> views;
    return views;
}

// The row guards installed by the subsystems, by CHILDFORM in upper case.
QHash<QString, Tfrm_zlst_n::RowGuard> &row_guards()
{
    static QHash<QString, Tfrm_zlst_n::RowGuard> guards;
    return guards;
}

} // namespace

void Tfrm_zlst_n::setRowGuard(const QString &childForm, RowGuard guard)
{
    // Keys are trimmed and upper-cased both here and at lookup, so " qxtype" and "QXTYPE" name the
    // same entry; passing an empty guard removes the entry.
    if (guard)
        row_guards().insert(childForm.trimmed().toUpper(), std::move(guard));
    else
        row_guards().remove(childForm.trimmed().toUpper());
}

void Tfrm_zlst_n::guardRow(TRowChange change) const
{
    // The guard is called only when one is registered for this CHILDFORM and a header is current.
    // Its result is not read, so it can stop a delete or cancel only by raising.
    const auto guard = row_guards().constFind(Parameter(QStringLiteral("CHILDFORM")).trimmed().toUpper());
    const TdbOClientDataset *master = dm_master1->cds_MasterList;
    if (guard != row_guards().constEnd() && master->Active() && !master->IsEmpty())
        (*guard)(*master, change);
}

void Tfrm_zlst_n::setLinesView(const QString &childForm, LinesViewFactory factory)
{
    // The same key rules as for guards apply. A registered view replaces the plain detail grid for
    // its CHILDFORM from the next LoadNewListParameters onward.
    if (factory)
        lines_views().insert(childForm.trimmed().toUpper(), std::move(factory));
    else
        lines_views().remove(childForm.trimmed().toUpper());
}

void Tfrm_zlst_n::setReportLauncher(ReportLauncher launcher)
{
    g_reportLauncher = std::move(launcher);
}

namespace {

// The function panel's buttons in their order, with the command each runs (none for help and the
// function keys, which the program's settings give their meaning).
struct ListButton
{
    // A pointer to the member that holds the widget, so one table serves both to create the
    // buttons and to connect them.
    QToolButton *Tfrm_zlst_n::*button;
    const char *name;
    const char *caption;
    // Null for help and F9 to F12; the constructor connects no click handler for those.
    void (Tfrm_zlst_n::*command)();
};

// The order of the rows is the order of the buttons on the bar.
const ListButton kListButtons[] = {
    {&Tfrm_zlst_n::btn_help, "btn_help", "帮助", nullptr},
    {&Tfrm_zlst_n::btn_new, "btn_new", "新增", &Tfrm_zlst_n::btn_newClick},
    {&Tfrm_zlst_n::btn_edit, "btn_edit", "修改", &Tfrm_zlst_n::btn_editClick},
    {&Tfrm_zlst_n::btn_del, "btn_del", "删除", &Tfrm_zlst_n::btn_delClick},
    {&Tfrm_zlst_n::btn_chgstatus, "btn_chgstatus", "作废", &Tfrm_zlst_n::btn_chgstatusClick},
    {&Tfrm_zlst_n::btn_view, "btn_view", "浏览", &Tfrm_zlst_n::btn_viewClick},
    {&Tfrm_zlst_n::btn_copy, "btn_copy", "复制", &Tfrm_zlst_n::btn_copyClick},
    {&Tfrm_zlst_n::btn_report, "btn_report", "打印", &Tfrm_zlst_n::btn_reportClick},
    {&Tfrm_zlst_n::btn_F9, "btn_F9", "F9", nullptr},
    {&Tfrm_zlst_n::btn_F10, "btn_F10", "F10", nullptr},
    {&Tfrm_zlst_n::btn_F11, "btn_F11", "F11", nullptr},
    {&Tfrm_zlst_n::btn_F12, "btn_F12", "F12", nullptr},
};

} // namespace

Tfrm_zlst_n::Tfrm_zlst_n(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    // The inherited OK button is hidden; this screen closes through its exit button.
    btn_ok->setVisible(false);

    panel_FUNBTN = new QFrame(Panel_toolbar);
    panel_FUNBTN->setObjectName(QStringLiteral("panel_FUNBTN"));
    auto *funLayout = new QHBoxLayout(panel_FUNBTN);
    funLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto &b : kListButtons)
        this->*b.button = make_bar_button(panel_FUNBTN, funLayout, b.name, QString::fromUtf8(b.caption));
    // Inserted at index 0 so the function buttons come before whatever the toolbar already holds;
    // skipped when the toolbar's layout is not a horizontal box.
    if (auto *bar = qobject_cast<QHBoxLayout *>(Panel_toolbar->layout()))
        bar->insertWidget(0, panel_FUNBTN);

    auto *client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);

    panel_SEARCHTEXT = new QFrame(clientArea());
    panel_SEARCHTEXT->setObjectName(QStringLiteral("panel_SEARCHTEXT"));
    auto *search = new QHBoxLayout(panel_SEARCHTEXT);
    search->addWidget(new QLabel(QStringLiteral("查找值: "), panel_SEARCHTEXT));
    Edit_search = new QLineEdit(panel_SEARCHTEXT);
    Edit_search->setObjectName(QStringLiteral("Edit_search"));
    search->addWidget(Edit_search, 1);
    btn_quicksearch = make_bar_button(panel_SEARCHTEXT, search, "btn_quicksearch", QStringLiteral("查找"));
    btn_quicksearch->setToolTip(QStringLiteral("快速查找(Quick Search)"));
    match_contains = new QRadioButton(QStringLiteral("包含"), panel_SEARCHTEXT);
    match_starts = new QRadioButton(QStringLiteral("开头"), panel_SEARCHTEXT);
    match_equals = new QRadioButton(QStringLiteral("等于"), panel_SEARCHTEXT);
    // Contains is the default. btn_quicksearchClick falls back to Equals when neither Contains nor
    // StartsWith is checked.
    match_contains->setChecked(true);
    search->addWidget(match_contains);
    search->addWidget(match_starts);
    search->addWidget(match_equals);
    CheckUpperCase = new QCheckBox(QStringLiteral("查询值为大写:"), panel_SEARCHTEXT);
    CheckUpperCase->setObjectName(QStringLiteral("CheckUpperCase"));
    // Checked by default: btn_quicksearchClick upper-cases the search text and writes it back to
    // the edit box.
    CheckUpperCase->setChecked(true);
    search->addWidget(CheckUpperCase);
    client->addWidget(panel_SEARCHTEXT);

    RequestTabControl = new QTabBar(clientArea());
    RequestTabControl->setObjectName(QStringLiteral("RequestTabControl"));
    // Tab indices 0 (by condition), 1 (all rows) and 2 (sort) are what RequestTabControlChange
    // switches on.
    RequestTabControl->addTab(QStringLiteral("按条件显示 ( na )"));
    RequestTabControl->addTab(QStringLiteral("显示所有数据 ( &* )"));
    RequestTabControl->addTab(kSortDescendingTab);
    client->addWidget(RequestTabControl);

    auto *split = new QSplitter(Qt::Vertical, clientArea());
    Grid_master = new TKWDBGrid(split);
    Grid_master->setObjectName(QStringLiteral("Grid_master"));
    Grid_master->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_master->setSelectionBehavior(QAbstractItemView::SelectRows);
    P_Bottom = new QFrame(split);
    P_Bottom->setObjectName(QStringLiteral("P_Bottom"));
    auto *bottom = new QVBoxLayout(P_Bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    Grid_detail = new TKWDBGrid(P_Bottom);
    Grid_detail->setObjectName(QStringLiteral("Grid_detail"));
    Grid_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bottom->addWidget(Grid_detail);
    // One row and no columns yet; alignFooter gives it the detail grid's columns, and it stays
    // hidden until ShowDetailFooter.
    Grid_footer = new QTableWidget(1, 0, P_Bottom);
    Grid_footer->setObjectName(QStringLiteral("Grid_footer"));
    Grid_footer->horizontalHeader()->hide();
    // An empty header item keeps the row's header cell, whose width alignFooter matches to the
    // detail grid's row header, so the cells line up.
    Grid_footer->setVerticalHeaderItem(0, new QTableWidgetItem(QString()));
    Grid_footer->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_footer->setSelectionMode(QAbstractItemView::NoSelection);
    Grid_footer->setFocusPolicy(Qt::NoFocus);
    Grid_footer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid_footer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Exactly one row plus the frame on both sides, since the footer never scrolls vertically.
    Grid_footer->setFixedHeight(Grid_footer->verticalHeader()->defaultSectionSize()
                                + 2 * Grid_footer->frameWidth());
    Grid_footer->hide();
    bottom->addWidget(Grid_footer);
    client->addWidget(split, 1);
    // the footer keeps under the columns it totals
    connect(Grid_detail->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // The footer can have fewer columns than the detail grid until alignFooter runs
                // again, so columns past its end are ignored.
                if (column < Grid_footer->columnCount())
                    Grid_footer->setColumnWidth(column, size);
            });
    // The footer's own scroll bars are off, so it follows the detail grid's horizontal scrolling
    // only through this connection.
    connect(Grid_detail->horizontalScrollBar(), &QScrollBar::valueChanged, Grid_footer->horizontalScrollBar(),
            &QScrollBar::setValue);

    for (const auto &b : kListButtons) {
        // Help and F9 to F12 have no command in the table and are not connected here.
        if (!b.command)
            continue;
        const auto command = b.command;
        // Each click runs through guarded, so a command that raises is caught at the slot rather
        // than escaping into the event loop.
        connect(this->*b.button, &QToolButton::clicked, this,
                guarded(this, [this, command] { (this->*command)(); }));
    }
    connect(btn_quicksearch, &QToolButton::clicked, this, guarded(this, [this] { btn_quicksearchClick(); }));
    connect(Grid_master, &QAbstractItemView::doubleClicked, this, guarded(this, [this] {
                // A double click opens a row in view mode only when the view button is enabled,
                // which means the right is granted and a row exists.
                if (btn_view->isEnabled())
                    btn_viewClick();
            }));
    // the grid has already made the clicked column its search column
    connect(Grid_master, &TKWDBGrid::titleClicked, this,
            guarded(this, [this](int) { btn_quicksearchClick(); }));
    // tabBarClicked is used because it fires even for the tab that is already current, which the
    // sort tab needs in order to toggle. RequestTabControlChange then sets the index itself
    // through switchTab.
    connect(RequestTabControl, &QTabBar::tabBarClicked, this,
            guarded(this, [this](int index) { RequestTabControlChange(index); }));
}

Tfrm_zlst_n::~Tfrm_zlst_n()
{
    // The datasets outlive this form, so the AfterScroll callback that captures this is cleared
    // first. Both lists are closed so that the next list starts from closed datasets. Skipped when
    // dm_master1 is already gone.
    if (dm_master1) {
        dm_master1->cds_MasterList->AfterScroll = nullptr;
        dm_master1->cds_MasterList->Close();
        dm_master1->cds_DetailList->Close();
    }
}

void Tfrm_zlst_n::FormClose(QCloseEvent *event)
{
    Tfrm_zsimple::FormClose(event);
    // The same cleanup as the destructor, but only when the base accepted the close; a refused
    // close leaves the list working.
    if (event->isAccepted() && dm_master1) {
        dm_master1->cds_MasterList->AfterScroll = nullptr;
        dm_master1->cds_MasterList->Close();
        dm_master1->cds_DetailList->Close();
    }
}

void Tfrm_zlst_n::LoadNewListParameters()
{
    // ProgramID must be set before this call; the parameters read here drive every later query,
    // column layout and command.
    m_params = load_list_parameters(dm_master1->client_connection, dm_master1->cds_query, ProgramID);
    setWindowTitle(Parameter(QStringLiteral("FORMCAPTION")));
    // Any lines view of the previously loaded program is dropped and the footer hidden before this
    // program's view, if one exists, is created.
    m_linesView.reset();
    Grid_footer->hide();
    const auto view = lines_views().constFind(Parameter(QStringLiteral("CHILDFORM")).trimmed().toUpper());
    if (view != lines_views().cend())
        m_linesView = (*view)();

    // The shared query state is reset, so a newly loaded program opens empty on tab 0 and
    // unsorted.
    g_state.condition = QStringLiteral("1=2");
    g_state.order.clear();
    g_state.tabIndex = 0;
    TdbOClientDataset *master = dm_master1->cds_MasterList;
    // While detached, openMaster does not update the buttons, and no AfterScroll callback runs, so
    // nothing reads lines for a grid that is not set up yet.
    master->AfterScroll = nullptr;
    m_detached = true;
    openMaster();
    // After setup, each cursor move reloads the current header's lines and then the buttons that
    // depend on having a row.
    master->AfterScroll = [this](TdbOClientDataset &) {
        run_guarded([this] {
            loadDetail();
            UpdateNewListButtons();
        });
    };
    m_detached = false;

    // The grid is bound only after the first open, so it takes this program's field set.
    Grid_master->setDataSet(master);
    if (m_linesView) {
        // A lines view binds its own widgets; the plain detail grid is not bound to the line
        // dataset in that case.
        m_linesView->Attach(*this);
    } else {
        // The line dataset is shared by every list: until a header is current it would still hold the
        // fields of the list opened before, so the grid asks for this list's lines of no header.
        loadDetail();
        Grid_detail->setDataSet(dm_master1->cds_DetailList);
    }
    setup_grid_columns(Grid_master, Parameter(QStringLiteral("MASTERGRIDCOL")),
                       Parameter(QStringLiteral("MASTERVIEWCOL")),
                       Parameter(QStringLiteral("MASTERORDERBY")));
    setup_grid_columns(Grid_detail, Parameter(QStringLiteral("DETAILGRIDCOL")),
                       Parameter(QStringLiteral("DETAILVIEWCOL")),
                       Parameter(QStringLiteral("DETAILORDERBY")));
    // The first search column comes from MASTERFILTER; a lines view that names its own search
    // column overrides it.
    Grid_master->GridColumnFieldname = Parameter(QStringLiteral("MASTERFILTER"));
    if (m_linesView) {
        if (!m_linesView->SearchColumn().isEmpty())
            Grid_master->GridColumnFieldname = m_linesView->SearchColumn();
        // the list opens empty: no lines yet, whatever an earlier list left in the line dataset
        fillLinesView(false);
    }
    // The lower pane with the lines and the footer is shown only when the program names a detail
    // table.
    P_Bottom->setVisible(!Parameter(QStringLiteral("DETAILTABLE")).isEmpty());
}

void Tfrm_zlst_n::fillLinesView(bool fromLines)
{
    if (fromLines) {
        // true fills the view from the lines just read; false passes a fresh, default dataset so
        // that the view shows no lines at all.
        m_linesView->Fill(*this, *dm_master1->cds_DetailList);
    } else {
        TdbOClientDataset none;
        m_linesView->Fill(*this, none);
    }
}

void Tfrm_zlst_n::ShowDetailFooter(const QHash<QString, QString> &texts)
{
    // The footer columns are matched to the grid first, so each text lands under the column it
    // belongs to.
    alignFooter();
    for (int column = 0; column < Grid_footer->columnCount(); ++column) {
        const TDataField *field = Grid_detail->fieldAt(column);
        const QString name = field ? field->FieldName().toLower() : QString();
        // Texts are keyed by lower-case field name. For example, {"amount": "1,200.00"} puts that
        // text under the column whose field is Amount, and every other cell is left empty.
        auto *item = new QTableWidgetItem(texts.value(name));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid_footer->setItem(0, column, item);
    }
    Grid_footer->show();
}

void Tfrm_zlst_n::alignFooter()
{
    // With no model yet the footer gets 0 columns. Widths and hidden flags are then copied column
    // by column.
    const int columns = Grid_detail->model() ? Grid_detail->model()->columnCount() : 0;
    Grid_footer->setColumnCount(columns);
    Grid_footer->verticalHeader()->setFixedWidth(Grid_detail->verticalHeader()->width());
    for (int column = 0; column < columns; ++column) {
        Grid_footer->setColumnWidth(column, Grid_detail->columnWidth(column));
        Grid_footer->setColumnHidden(column, Grid_detail->isColumnHidden(column));
    }
}

QString Tfrm_zlst_n::DetailFooterText(const QString &fieldName) const
{
    // Returns empty when the footer is hidden, the field is not a column of the detail grid, or
    // the cell has no item.
    if (Grid_footer->isHidden())
        return QString();
    const int column = Grid_detail->columnOfField(fieldName);
    const QTableWidgetItem *item =
        column >= 0 && column < Grid_footer->columnCount() ? Grid_footer->item(0, column) : nullptr;
    return item ? item->text() : QString();
}

void Tfrm_zlst_n::openMaster()
{
    // The statement combines the select columns and table of the parameters with the shared
    // condition and order. m_masterSql keeps the text that was last opened.
    m_masterSql =
        document_list_statement(Parameter(QStringLiteral("MASTERSELECTCOL")),
                                Parameter(QStringLiteral("MASTERTABLE")), g_state.condition, g_state.order);
    open_document_rows(dm_master1->cds_MasterList, m_masterSql);
    // While LoadNewListParameters is setting up, the buttons are not updated here.
    if (m_detached)
        return;
    UpdateNewListButtons();
}

void Tfrm_zlst_n::loadDetail()
{
    const QString table = Parameter(QStringLiteral("DETAILTABLE"));
    // Lists without a detail table never read lines.
    if (table.isEmpty())
        return;
    const QString link = Parameter(QStringLiteral("LINKFIELD"));
    // The link field's value of the current header; with no current header it is empty, and the
    // lines read are those of that empty value.
    const QString value = currentValue(link);
    open_document_rows(
        dm_master1->cds_DetailList,
        document_lines_statement(Parameter(QStringLiteral("DETAILSELECTCOL")), table, link, value));
    // The lines view is refilled from the lines just read on every reload, which means on every
    // cursor move.
    if (m_linesView)
        fillLinesView(true);
}

bool Tfrm_zlst_n::masterHasField(const QString &fieldName) const
{
    const TdbOClientDataset *master = dm_master1->cds_MasterList;
    // False while the header list is closed, whatever the parameters name.
    return master->Active() && master->FindField(fieldName) != nullptr;
}

QString Tfrm_zlst_n::currentValue(const QString &fieldName) const
{
    const TdbOClientDataset *master = dm_master1->cds_MasterList;
    // An empty result covers a missing field name, a closed or empty list and an unknown field
    // alike, as well as a real empty value; callers cannot tell these apart.
    if (fieldName.isEmpty() || !master->Active() || master->IsEmpty())
        return QString();
    const TDataField *f = master->FindField(fieldName);
    return f ? f->value().toString() : QString();
}

void Tfrm_zlst_n::UpdateNewListButtons()
{
    // Positions 1 to 12 of the program's function-key rights map to help, new, edit, delete,
    // cancel, view, copy, print and F9 to F12. Commands that act on a row (edit, delete, cancel,
    // view, copy, F9, F11) also need a current header.
    const QString rights = rvglobal1().PgmFunkey();
    const TdbOClientDataset *master = dm_master1->cds_MasterList;
    const bool empty = !master->Active() || master->IsEmpty();
    btn_help->setEnabled(has_right_flag(rights, 1));
    btn_new->setEnabled(has_right_flag(rights, 2));
    btn_edit->setEnabled(!empty && has_right_flag(rights, 3));
    btn_del->setEnabled(!empty && has_right_flag(rights, 4));
    btn_chgstatus->setEnabled(!empty && has_right_flag(rights, 5));
    btn_view->setEnabled(!empty && has_right_flag(rights, 6));
    btn_copy->setEnabled(!empty && has_right_flag(rights, 7));
    btn_report->setEnabled(has_right_flag(rights, 8));
    btn_F9->setEnabled(!empty && has_right_flag(rights, 9));
    btn_F10->setEnabled(has_right_flag(rights, 10));
    btn_F11->setEnabled(!empty && has_right_flag(rights, 11));
    btn_F12->setEnabled(has_right_flag(rights, 12));
    btn_exit->setEnabled(true);

    // The hints are a comma list: positions 0 to 7 are the tooltips of the first eight buttons and
    // 8 to 11 those of F9 to F12. Any position past the end gives an empty hint.
    const QStringList hints = rvglobal1().PgmFunList().split(QLatin1Char(','));
    auto hint = [&hints](int i) { return i < hints.size() ? hints.at(i) : QString(); };
    QToolButton *const first[] = {btn_help,      btn_new,  btn_edit, btn_del,
                                  btn_chgstatus, btn_view, btn_copy, btn_report};
    for (int i = 0; i < 8; ++i)
        first[i]->setToolTip(hint(i));
    QToolButton *const fkeys[] = {btn_F9, btn_F10, btn_F11, btn_F12};
    for (int i = 0; i < 4; ++i) {
        const int number = 9 + i;
        // A function key with no hint, or one that the lines view keeps plain, keeps the text and
        // tooltip it already has. For example, a ninth hint "Post" makes F9's tooltip "Post (F9)"
        // and its caption the F9CAPTION parameter.
        if (hint(8 + i).isEmpty() || (m_linesView && m_linesView->KeepsPlainKey(number)))
            continue;
        fkeys[i]->setToolTip(hint(8 + i) + QStringLiteral(" (F%1)").arg(number));
        fkeys[i]->setText(Parameter(QStringLiteral("F%1CAPTION").arg(number)));
    }
}

void Tfrm_zlst_n::OpenBusinessForm(int Mode)
{
    // The child form is looked up in the registry under "Tfrm_" plus the CHILDFORM parameter.
    const QString className = QStringLiteral("Tfrm_") + Parameter(QStringLiteral("CHILDFORM"));
    QString key;
    {
        // The busy cursor is held only while the form is created and prepared, and it is released
        // before the modal run.
        std::optional<BusyCursor> busy;
        busy.emplace();
        QWidget *widget = FormRegistry::create(className, nullptr);
        auto *form = qobject_cast<Tfrm_zsimple *>(widget);
        if (!form) {
            delete widget;
            throw AppError(QStringLiteral("Class %1 not found").arg(className));
        }
        QToolButton *const modeButton[] = {btn_new, btn_edit, btn_view, btn_copy};
        // Mode 0 to 3 takes the tooltip of the new, edit, view or copy button in that order; any
        // other mode gives an empty hint in the title.
        const QString modeHint = Mode >= 0 && Mode <= 3 ? modeButton[Mode]->toolTip() : QString();
        form->setWindowTitle(windowTitle() + QStringLiteral(" - ") + modeHint);
        // The current header's key, which is empty when the list has no rows.
        form->KeyNo = currentValue(QStringLiteral("keyno"));
        form->OpenMode = Mode;
        // If Prepare_screen raises, the form is deleted and the error passed on, so the busy
        // cursor ends at the end of the scope and no form leaks.
        try {
            form->Prepare_screen();
        } catch (...) {
            delete form;
            throw;
        }
        busy.reset();
        form->exec();
        // Read after the modal run: the key the form holds when it closes, which the list then
        // tries to stand on.
        key = form->KeyNo;
        delete form;
    }
    rerunMaster();
    if (!key.isEmpty()
        && !dm_master1->cds_MasterList->Locate(QStringLiteral("KeyNo"), key, loCaseInsensitive)) {
        // The document is not among the rows of the current search (a new one, or an empty list): the rows
        // are read again with it, so that the clerk sees what was saved, and the cursor stands on it.
        const QString itself = row_condition(QStringLiteral("keyno"), key);
        // For example, with condition "status='O'" and a saved key not among its rows, the new
        // condition is "(status='O') or " followed by the key's own row condition. An empty list
        // or an empty condition is replaced by the row condition alone.
        g_state.condition = dm_master1->cds_MasterList->IsEmpty() || g_state.condition.isEmpty()
                                ? itself
                                : QStringLiteral("(") + g_state.condition + QStringLiteral(") or ") + itself;
        rerunMaster();
        dm_master1->cds_MasterList->Locate(QStringLiteral("KeyNo"), key, loCaseInsensitive);
    }
}

void Tfrm_zlst_n::rerunMaster()
{
    openMaster();
}

// Does nothing for lists without a bookdate column. Otherwise it passes the current header's date
// and is_month_locked to check_month_open.
void Tfrm_zlst_n::checkListedMonthOpen()
{
    // Refused as the document's own save refuses it, naming the month to unlock: a date after the 20th
    // lies in the next month, which the list's date alone does not tell.
    if (!masterHasField(QStringLiteral("bookdate")))
        return;
    const QVariant date = dm_master1->cds_MasterList->FindField(QStringLiteral("bookdate"))->value();
    check_month_open(date.toDate(), [](const QDate &day) { return is_month_locked(day); });
}

void Tfrm_zlst_n::btn_newClick()
{
    OpenBusinessForm(omNew);
}

void Tfrm_zlst_n::btn_editClick()
{
    // QXTYPE lists skip the month check when editing.
    if (Parameter(QStringLiteral("CHILDFORM")).compare(QLatin1String("QXTYPE"), Qt::CaseInsensitive) != 0)
        checkListedMonthOpen();
    OpenBusinessForm(omEdit);
}

void Tfrm_zlst_n::btn_viewClick()
{
    OpenBusinessForm(omView);
}

void Tfrm_zlst_n::btn_copyClick()
{
    // Lists with lines refuse copying with a message and never open the form.
    if (!Parameter(QStringLiteral("DETAILTABLE")).isEmpty()) {
        show_message_kind(QStringLiteral("此处不支持复制功能,请与供应商联系!"), mkInformation);
        return;
    }
    OpenBusinessForm(omCopy);
}

void Tfrm_zlst_n::btn_delClick()
{
    // The order of the steps matters. QXTYPE rows are refused first, then the row guard, the
    // confirmation, the required data, the month lock and empty lines are checked, and only then
    // is the document deleted.
    if (Parameter(QStringLiteral("CHILDFORM")).compare(QLatin1String("QXTYPE"), Qt::CaseInsensitive) == 0) {
        show_message_kind(QStringLiteral("基本类型信息不能删除 !"), mkError);
        return;
    }
    guardRow(TRowChange::Delete);
    if (show_message_kind(QStringLiteral("你确定要 删除 当前记录吗?"), mkConfirmation) != mrYes)
        return;
    const QString masterTable = Parameter(QStringLiteral("MASTERTABLE"));
    const QString detailTable = Parameter(QStringLiteral("DETAILTABLE"));
    const QString key = currentValue(QStringLiteral("keyno"));
    if (!masterHasField(QStringLiteral("keyno")) || masterTable.isEmpty() || detailTable.isEmpty()
        || key.isEmpty()) {
        show_message_kind(QStringLiteral("注意:缺少必要数据,不能进行删除操作!"), mkInformation);
        return;
    }
    // A document of a locked month may not be removed any more than changed. Told before its lines are,
    // since removing them needs 修改, which the lock refuses too.
    checkListedMonthOpen();
    const TdbOClientDataset *lines = dm_master1->cds_DetailList;
    // The lines checked are those that AfterScroll last read for the current header; any line left
    // blocks the delete.
    if (lines->Active() && !lines->IsEmpty())
        throw AppError(QStringLiteral("错误:请先用 修改 功能删除明细表格中的数据,然后再用此功能删除信息 !"));
    // lines and header go together: a header the database refuses to delete keeps its lines
    try {
        delete_listed_document(masterTable, detailTable, key);
    } catch (const RequestError &e) {
        // what the server said first, then what it means here
        show_error_box(e);
        show_message_kind(QStringLiteral("错误:删除操作失败!"), mkError);
        return;
    } catch (...) {
        show_message_kind(QStringLiteral("错误:删除操作失败!"), mkError);
        return;
    }
    // On success the list is read again, so the deleted header disappears.
    rerunMaster();
    show_message_kind(QStringLiteral("删除操作成功 !"), mkInformation);
}

void Tfrm_zlst_n::btn_chgstatusClick()
{
    if (!masterHasField(QStringLiteral("status")))
        return;
    const QString status = currentValue(QStringLiteral("status")).toUpper();
    // Only status "O" is cancelled, to "X"; any other status, empty included, is restored to "O".
    // Only cancelling consults the row guard.
    const bool cancel = status == QLatin1String("O");
    const QString question =
        cancel ? QStringLiteral("你确定要 作废 当前记录吗?") : QStringLiteral("你确定要 恢复 当前记录吗?");
    const QString newStatus = cancel ? QStringLiteral("X") : QStringLiteral("O");
    if (cancel)
        guardRow(TRowChange::Cancel);
    if (show_message_kind(question, mkConfirmation) != mrYes)
        return;
    // Cancelling or restoring changes a document of a locked month as much as deleting it would.
    checkListedMonthOpen();
    const QString masterTable = Parameter(QStringLiteral("MASTERTABLE"));
    const QString key = currentValue(QStringLiteral("keyno"));
    // Checked after the confirmation and the month lock, so a list without keyno still asks first
    // and only then says that data is missing.
    if (!masterHasField(QStringLiteral("keyno")) || masterTable.isEmpty() || key.isEmpty()) {
        show_message_kind(QStringLiteral("注意:缺少必要数据,不能进行状态修改操作!"), mkInformation);
        return;
    }
    // The status goes only over the row as this list read it: its stamp, or without one its status. A row
    // another workstation changed or deleted meanwhile is refused by the server as changed elsewhere.
    const TdbOClientDataset *list = dm_master1->cds_MasterList;
    // The field that was checked at the start guarantees that status exists, so read is never null
    // here.
    const TDataField *read = list->FindField(QStringLiteral("lastupdate"));
    if (!read)
        read = list->FindField(QStringLiteral("status"));
    try {
        set_listed_document_status(masterTable, key, newStatus, *read);
    } catch (const AppError &e) {
        // what the server said (or the changed-elsewhere refusal) first, then what it means here
        show_error_box(e);
        show_message_kind(QStringLiteral("错误:状态修改操作失败!"), mkError);
        // Another workstation came first: the list reads again, so the row shows the status that was
        // stored and the next F5 asks about that one instead of being refused over and over.
        if (dm_master1->cds_work1->LastRequestFoundRowChanged()) {
            rerunMaster();
            dm_master1->cds_MasterList->Locate(QStringLiteral("keyno"), key, loCaseInsensitive);
        }
        return;
    } catch (...) {
        show_message_kind(QStringLiteral("错误:状态修改操作失败!"), mkError);
        return;
    }
    rerunMaster();
    show_message_kind(QStringLiteral("状态修改操作成功!"), mkInformation);
    // On success the list is read again and the cursor put back on the same key, after the success
    // message.
    dm_master1->cds_MasterList->Locate(QStringLiteral("keyno"), key, loCaseInsensitive);
}

void Tfrm_zlst_n::btn_reportClick()
{
    // REPORTFORM is trimmed, so a value of blanks counts as empty and is refused.
    const QString reportId = Parameter(QStringLiteral("REPORTFORM")).trimmed();
    if (reportId.isEmpty()) {
        show_message_kind(QStringLiteral("错误:你的报表窗体参数(reprotform)为空!"), mkError);
        return;
    }
    QString key = currentValue(QStringLiteral("keyno"));
    // For OTHERTRAN1 the key becomes the caseno of the current line, when lines are loaded, carry
    // that column and are not empty; otherwise it stays the header's keyno.
    if (reportId.compare(QLatin1String("OTHERTRAN1"), Qt::CaseInsensitive) == 0) {
        const TdbOClientDataset *lines = dm_master1->cds_DetailList;
        const TDataField *caseNo = lines->Active() ? lines->FindField(QStringLiteral("caseno")) : nullptr;
        if (caseNo && !lines->IsEmpty())
            key = caseNo->value().toString();
    }
    if (!g_reportLauncher)
        throw AppError(QStringLiteral("Class Tfrm_rptsel not found"));
    g_reportLauncher(reportId, key);
}

void Tfrm_zlst_n::Grid_masterTitleClick(const QString &fieldName)
{
    // The column is set even when the search box is empty; the search itself then does nothing.
    Grid_master->GridColumnFieldname = fieldName;
    btn_quicksearchClick();
}

void Tfrm_zlst_n::btn_quicksearchClick()
{
    // The trimmed text is written back to the box. Empty text returns at once and leaves the rows
    // on screen as they are.
    QString text = Edit_search->text().trimmed();
    Edit_search->setText(text);
    if (text.isEmpty())
        return;
    if (CheckUpperCase->isChecked()) {
        text = text.toUpper();
        Edit_search->setText(text);
    }
    const QString column = Grid_master->GridColumnFieldname;
    // The search column must exist in the open header list, otherwise the search raises naming the
    // column.
    const TDataField *field =
        masterHasField(column) ? dm_master1->cds_MasterList->FindField(column) : nullptr;
    if (!field)
        throw AppError(QStringLiteral("Field '%1' not found").arg(column));
    const TListMatch match = match_contains->isChecked() ? TListMatch::Contains
                             : match_starts->isChecked() ? TListMatch::StartsWith
                                                         : TListMatch::Equals;
    const QString condition = document_search_condition(column, field->DataType(), match, text);
    // The condition replaces the shared one and the search column becomes the order. For example,
    // column vendor with the sort tab marked descending gives the order "vendor desc".
    g_state.condition = condition;
    g_state.order = column;
    if (RequestTabControl->tabText(2) == kSortDescendingTab)
        g_state.order += QStringLiteral(" desc");
    openMaster();
    // A search that finds nothing says so, naming the column searched: a vendor code typed while the
    // search column is the document number otherwise looks like an empty ledger.
    if (dm_master1->cds_MasterList->IsEmpty()) {
        const int gridColumn = Grid_master->columnOfField(column);
        // Uses the grid's title for the column when the column is shown, otherwise the raw field
        // name.
        const QString title = gridColumn >= 0 ? Grid_master->columnTitle(gridColumn) : column;
        show_message_kind(text_by_language(QStringLiteral("没有找到记录: [%1] 中没有 \"%2\" !"),
                                           QStringLiteral("No record found: no \"%2\" in [%1]!"))
                              .arg(title, text),
                          mkInformation);
    }
}

void Tfrm_zlst_n::RequestTabControlChange(int index)
{
    const QString searchColumn = Grid_master->GridColumnFieldname;
    // Tab 0 empties the list again with "1=2" and clears the order.
    if (index == 0) {
        g_state.condition = QStringLiteral("1=2");
        g_state.order.clear();
        g_state.tabIndex = 0;
    } else if (index == 1) {
        const bool english = dm_master1 && dm_master1->LanguageID == QLatin1String("E");
        const QString question = english ? QStringLiteral("Are you sure you want ALL the records?")
                                         : QStringLiteral("你确定要查看所有的记录吗?");
        // A refused confirmation puts the bar back on the previous tab and leaves the rows
        // untouched.
        if (show_message_kind(question, mkConfirmation) != mrYes) {
            switchTab(g_state.tabIndex);
            return;
        }
        // An empty condition reads every row, ordered by the current search column.
        g_state.condition.clear();
        g_state.order = searchColumn;
        g_state.tabIndex = 1;
    } else if (index == 2) {
        if (RequestTabControl->tabText(2) == kSortDescendingTab) {
            // From the descending mark: ascending by the search column, and the tab now shows the
            // ascending mark.
            g_state.order = searchColumn;
            RequestTabControl->setTabText(2, kSortAscendingTab);
        } else {
            // From the ascending mark: descending only when there already was an order; the tab
            // shows the descending mark again.
            if (!g_state.order.isEmpty())
                g_state.order = searchColumn + QStringLiteral(" desc");
            RequestTabControl->setTabText(2, kSortDescendingTab);
        }
    } else {
        // Any other index, such as -1 for a click beside the tabs, changes nothing.
        return;
    }
    switchTab(g_state.tabIndex);
    openMaster();
}

void Tfrm_zlst_n::switchTab(int index)
{
    // The bar's signals are blocked, so moving it back emits nothing while the index is set.
    const QSignalBlocker block(RequestTabControl);
    RequestTabControl->setCurrentIndex(index);
}

void Tfrm_zlst_n::FunctionKeyDown(int &key)
{
    struct Binding
    {
        int key;
        QToolButton *button;
        void (Tfrm_zlst_n::*run)();
    };
    const Binding bindings[] = {
        {Qt::Key_F2, btn_new, &Tfrm_zlst_n::btn_newClick},
        {Qt::Key_F3, btn_edit, &Tfrm_zlst_n::btn_editClick},
        {Qt::Key_F4, btn_del, &Tfrm_zlst_n::btn_delClick},
        {Qt::Key_F5, btn_chgstatus, &Tfrm_zlst_n::btn_chgstatusClick},
        {Qt::Key_F6, btn_view, &Tfrm_zlst_n::btn_viewClick},
        {Qt::Key_F7, btn_copy, &Tfrm_zlst_n::btn_copyClick},
        {Qt::Key_F8, btn_report, &Tfrm_zlst_n::btn_reportClick},
    };
    // F2 to F8 are consumed (set to 0) even when their button is disabled, so a disabled command's
    // key goes no further. The command runs only when its button is enabled.
    for (const Binding &b : bindings) {
        if (key == b.key) {
            key = 0;
            if (b.button->isEnabled())
                (this->*b.run)();
            return;
        }
    }
    // Enter or Return runs the search when a search column is set and is consumed. F9 to F12 and
    // other keys pass through unchanged.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !Grid_master->GridColumnFieldname.isEmpty()) {
        key = 0;
        btn_quicksearchClick();
    }
}

#include "moc_zlst_n.cpp"
