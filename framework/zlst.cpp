/*
 * Runs a generic list screen for one program id. It checks the list's parameters, builds the
 * master query and an optional linked detail query, shows their rows in two grids, and hands
 * record commands to child edit forms, process forms or the report centre. The constructor builds
 * the panels from kListCommands and copies the caller's settings into m_set, and
 * LoadListParameters then checks them and opens the master. Searches, tab clicks and title clicks
 * rebuild the master statement from m_baseSql, m_masterFilter and m_quickCondition plus
 * orderClause. Each command runs through runAction inside a ZlstCommandScope, and
 * UpdateCommandButtons then derives the enabled buttons and actions from the session's rights and
 * function list.
 */
#include "framework/zlst.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/request_error.h"
#include "dataaccess/dm/rights.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/text_lists.h"
#include "dataaccess/dm/zdm_master.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/widget_helpers.h"
#include "framework/list_parameters_rules.h"
#include "framework/ui_language.h"
#include "framework/zdtl.h"
#include "framework/zdtlmas.h"
#include "framework/zlst3.h"
#include "framework/zlstcomp.h"
#include "framework/list_query_rules.h"
#include "framework/zlstparm.h"

#include <algorithm>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTextStream>
#include <QToolButton>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The last character of tab 2's text holds the sort direction: descending() looks for "◆" at its
// end, so these two texts must keep their last characters.
const QString kDescendingTab = QStringLiteral("按所选列排序◆");
const QString kAscendingTab = QStringLiteral("按所选列排序□");

// Process-wide hooks shared by every list, set only through setReportCentre and setFileOpener. An
// empty report centre makes OpenReportCentre and printAfterSave raise an error, and an empty file
// opener makes ExportToHtml fall back to open_written_file.
Tfrm_zlst::ReportCentre g_reportCentre;
Tfrm_zlst::FileOpener g_fileOpener;

// Outputs of the report centre.
constexpr int OutputScreen = 0;
// Values passed to the report-centre hook as its output argument; printAfterSave maps the print
// options "S", "P" and "J" onto these three.
constexpr int OutputPrinter = 1;
constexpr int OutputJob = 3;

QAction *make_action(QObject *parent, const char *name, const QString &text, const QKeySequence &key)
{
    // Parented to the form, so Qt deletes the action together with the form.
    auto *a = new QAction(text, parent);
    a->setObjectName(QLatin1String(name));
    // The form's key preview runs the actions; they are not added to a widget, so Qt's own shortcut
    // handling never runs a command a second time.
    a->setShortcut(key);
    return a;
}

// Only these two types make the quick search treat the typed text as a date; every other type is
// searched as text.
bool is_date_time_type(TFieldType t)
{
    return t == TFieldType::ftDate || t == TFieldType::ftDateTime;
}

// The lines' side of a list's parameters, with the field that links them to the master row.
TListLines lines_of(const TDataProperty &detail, const QString &link)
{
    // SortAscending "N" gives descending lines; any other value, the empty one included, gives
    // ascending.
    return {.columns = detail.SelectColumn,
            .table = detail.TableName,
            .filter = detail.FilterString,
            .linkField = link,
            .orderBy = detail.OrderBy,
            .descending = detail.SortAscending == QLatin1String("N")};
}

bool same_text(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The caption goes into the child form's title and the success message. doPrint and unknown
// commands give an empty name, and printAfterSave skips printing when the name is empty.
QString command_name(Tdostatus command)
{
    switch (command) {
    case doInsert:
        return caption_by_language(QStringLiteral("New"), QStringLiteral("新增"));
    case doEdit:
        return caption_by_language(QStringLiteral("Edit"), QStringLiteral("修改"));
    case doDel:
        return caption_by_language(QStringLiteral("Del"), QStringLiteral("删除"));
    case doChgStatus:
        return caption_by_language(QStringLiteral("Change Status (Cancel/Inactive)"), QStringLiteral("作废"));
    case doView:
        return caption_by_language(QStringLiteral("View"), QStringLiteral("浏览"));
    case doCopy:
        return caption_by_language(QStringLiteral("Copy"), QStringLiteral("复制"));
    default:
        return QString();
    }
}

// Rounds the columns of every loaded row to two decimals in the local copy; nothing goes to the server.
// A column missing from the rows leaves them all as they are.
void round_local_amounts(TdbOClientDataset *ds, const QStringList &fieldNames)
{
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    QList<TDataField *> fields;
    for (const QString &name : fieldNames) {
        TDataField *f = ds->FindField(name);
        if (!f)
            return;
        fields << f;
    }
    // Scroll handler, update flags and current row are kept because the loop below moves through
    // and edits every row; with AfterScroll cleared, setRecNo does not run the handler for each
    // row.
    const auto scroll = ds->AfterScroll;
    const bool remote = ds->RemoteUpdate();
    const bool readOnly = ds->ReadOnly();
    const int recNo = ds->RecNo();
    ds->AfterScroll = nullptr;
    ds->setRemoteUpdate(false);
    ds->setReadOnly(false);
    // Its destructor runs on every way out, a throw from Edit or Post included: it cancels an edit
    // left open, then puts back the row, both flags and the scroll handler.
    struct Restore
    {
        TdbOClientDataset *ds;
        TdbOClientDataset::TDataSetNotifyEvent scroll;
        bool remote, readOnly;
        int recNo;
        ~Restore()
        {
            if (ds->State() != TDataSetState::dsBrowse && ds->Active())
                ds->Cancel();
            ds->setRecNo(recNo);
            ds->setRemoteUpdate(remote);
            ds->setReadOnly(readOnly);
            ds->AfterScroll = scroll;
        }
    } restore{ds, scroll, remote, readOnly, recNo};
    // Row numbers run from 1 to RecordCount here, one Edit and Post per row.
    for (int row = 1; row <= ds->RecordCount(); ++row) {
        ds->setRecNo(row);
        ds->Edit();
        for (TDataField *f : std::as_const(fields)) {
            // A null value stays null; a value such as 12.3456 is set back as 12.35.
            if (!f->isNull())
                f->setValue(round_to(2, f->value().toDouble()));
        }
        ds->Post();
    }
}

// The rights string with every record command (positions 1 to 8) the program does not offer turned
// "N": a command is offered when the program's function list (its catalogue captions, item n for
// position n) names it. So no one, the super users included, gets a command the program's screen does
// not have. F9 to F12 need their program ids besides. A list without any caption names nothing and
// leaves the rights as they are.
QString offered_rights(const QString &rights, const QString &functionList)
{
    const QStringList captions = functionList.split(QLatin1Char(','));
    const bool named = std::any_of(captions.cbegin(), captions.cend(),
                                   [](const QString &c) { return !c.trimmed().isEmpty(); });
    if (!named)
        return rights;
    QString result = rights;
    // Only the first eight characters change, and never beyond the string's own length. Rights
    // "YYYYYYYYYYYY" with the list "Help,New,,Del" become "YYNYNNNNYYYY": position 3 has an empty
    // caption, positions 5 to 8 have none, and 9 to 12 are untouched.
    for (int i = 0; i < qMin<qsizetype>(result.size(), 8); ++i) {
        if (i >= captions.size() || captions.at(i).trimmed().isEmpty())
            result[i] = QLatin1Char('N');
    }
    return result;
}

} // namespace

// While one command runs the panels are disabled and further commands are ignored; afterwards the
// search edit has the focus again, also after a failure.
class ZlstCommandScope
{
public:
    // The first scope marks the form busy and disables both panels until it ends.
    explicit ZlstCommandScope(Tfrm_zlst *form, bool &busy)
        : m_form(form)
        , m_busy(busy)
        , m_wasBusy(busy)
    {
        m_busy = true;
        m_form->Panel_function->setEnabled(false);
        m_form->Panel_search->setEnabled(false);
    }
    // A scope opened while another is active found busy already set; it leaves panels, focus and
    // the flag to the outer scope, so only the outermost one restores them. setLstStatus opens
    // such an inner scope when called from runAction.
    ~ZlstCommandScope()
    {
        if (m_wasBusy)
            return;
        m_form->Panel_function->setEnabled(true);
        m_form->Panel_search->setEnabled(true);
        m_form->Edit_search->setFocus();
        m_busy = false;
    }

private:
    Tfrm_zlst *m_form;
    bool &m_busy;
    bool m_wasBusy;
};

// The hook is file-scope state, so every list, those already open included, uses the new one.
void Tfrm_zlst::setReportCentre(ReportCentre centre)
{
    g_reportCentre = std::move(centre);
}

void Tfrm_zlst::setFileOpener(FileOpener opener)
{
    g_fileOpener = std::move(opener);
}

namespace {

// The list's commands: a button on the function panel (in this order) for most, and an action on its key
// for each, which the form's key preview runs.
struct ListCommand
{
    // Pointers to members: the constructor stores each button and action it makes through these,
    // so this one table drives creation, layout and connections.
    QToolButton *Tfrm_zlst::*button; // none for a command on a key only
    const char *buttonName;
    const char *caption;
    QAction *Tfrm_zlst::*action;
    const char *actionName;
    const char *actionText;
    const char *shortcut;
};

// Order matters: buttons are laid out in table order, and the first twelve entries follow F1 to
// F12, the same order as the byKey array in FormKeyDown, which must keep agreeing with it. The
// last four have no button and run only from their keys.
const ListCommand kListCommands[] = {
    {&Tfrm_zlst::btn_help, "btn_help", "帮助", &Tfrm_zlst::ActionHelpCmd, "ActionHelpCmd", "", "F1"},
    {&Tfrm_zlst::btn_new, "btn_new", "新增", &Tfrm_zlst::ActionNewCmd, "ActionNewCmd", "New Record", "F2"},
    {&Tfrm_zlst::btn_edit, "btn_edit", "修改", &Tfrm_zlst::ActionEditCmd, "ActionEditCmd", "Edit Record",
     "F3"},
    {&Tfrm_zlst::btn_del, "btn_del", "删除", &Tfrm_zlst::ActionDeleteCmd, "ActionDeleteCmd", "Delete Record",
     "F4"},
    {&Tfrm_zlst::btn_chgstatus, "btn_chgstatus", "作废", &Tfrm_zlst::ActionCancelCmd, "ActionCancelCmd",
     "Inactive/Cancel Record", "F5"},
    {&Tfrm_zlst::btn_view, "btn_view", "浏览", &Tfrm_zlst::ActionViewCmd, "ActionViewCmd", "View Record",
     "F6"},
    {&Tfrm_zlst::btn_copy, "btn_copy", "复制", &Tfrm_zlst::ActionCopyCmd, "ActionCopyCmd", "Copy Record",
     "F7"},
    {&Tfrm_zlst::btn_report, "btn_report", "打印", &Tfrm_zlst::ActionPrintCmd, "ActionPrintCmd",
     "Print List/Report", "F8"},
    {&Tfrm_zlst::btn_F9, "btn_F9", "F9", &Tfrm_zlst::ActionF9Cmd, "ActionF9Cmd", "F9", "F9"},
    {&Tfrm_zlst::btn_F10, "btn_F10", "F10", &Tfrm_zlst::ActionF10Cmd, "ActionF10Cmd", "F10", "F10"},
    {&Tfrm_zlst::btn_F11, "btn_F11", "F11", &Tfrm_zlst::ActionF11Cmd, "ActionF11Cmd", "F11", "F11"},
    {&Tfrm_zlst::btn_F12, "btn_F12", "F12", &Tfrm_zlst::ActionF12Cmd, "ActionF12Cmd", "F12", "F12"},
    {nullptr, nullptr, nullptr, &Tfrm_zlst::ActionPrint2ScreenCmd, "ActionPrint2ScreenCmd", "", "Ctrl+S"},
    {nullptr, nullptr, nullptr, &Tfrm_zlst::ActionPrint2PrinterCmd, "ActionPrint2PrinterCmd", "", "Ctrl+P"},
    {nullptr, nullptr, nullptr, &Tfrm_zlst::ActionPrint2JobCmd, "ActionPrint2JobCmd", "", "Ctrl+J"},
    {nullptr, nullptr, nullptr, &Tfrm_zlst::ActionSearchFocusCmd, "ActionSearchFocusCmd", "", "Ctrl+F"},
};

} // namespace

Tfrm_zlst::Tfrm_zlst(Tfrm_zlstcomp &LstComp, QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Entry Screen"));

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel_top"));
    top->setFrameShape(QFrame::StyledPanel);
    auto *topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(2, 2, 2, 2);
    Panel_function = new QFrame(top);
    Panel_function->setObjectName(QStringLiteral("Panel_function"));
    auto *fun = new QHBoxLayout(Panel_function);
    fun->setContentsMargins(0, 0, 0, 0);
    // Only entries with a button get one; the keyboard-only entries leave their button member
    // alone.
    for (const ListCommand &c : kListCommands)
        if (c.button)
            this->*c.button =
                make_bar_button(Panel_function, fun, c.buttonName, QString::fromUtf8(c.caption));
    topLayout->addWidget(Panel_function);
    topLayout->addStretch(1);
    auto *right = new QFrame(top);
    right->setObjectName(QStringLiteral("Panel_right"));
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    btn_ok = make_bar_button(right, rightLayout, "btn_ok", QStringLiteral("确定"));
    btn_ok->setToolTip(QStringLiteral("确定并退出 (Accept)"));
    btn_exit = make_bar_button(right, rightLayout, "btn_exit", QStringLiteral("退出"));
    topLayout->addWidget(right);
    insertTopWidget(top);

    // Every entry gets an action, the keyboard-only ones included; UpdateCommandButtons later
    // enables each one from its button.
    for (const ListCommand &c : kListCommands)
        this->*c.action = make_action(this, c.actionName, QString::fromUtf8(c.actionText),
                                      QKeySequence(QLatin1String(c.shortcut)));
    // a button runs its command's action
    for (const ListCommand &c : kListCommands) {
        if (!c.button)
            continue;
        QAction *a = this->*c.action;
        // A click goes through runAction, so the busy check and the action's enabled state hold
        // for buttons as they do for keys.
        connect(this->*c.button, &QToolButton::clicked, this, guarded(this, [this, a] { runAction(a); }));
    }
    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_exit, &QToolButton::clicked, this, guarded(this, [this] { btn_exitClick(); }));

    auto *client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    Panel_search = new QFrame(clientArea());
    Panel_search->setObjectName(QStringLiteral("Panel_search"));
    auto *search = new QHBoxLayout(Panel_search);
    lblSearch = new QLabel(QStringLiteral("查找值: "), Panel_search);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    // The filter lets a double click on this label export the list to HTML (see eventFilter).
    lblSearch->installEventFilter(this);
    search->addWidget(lblSearch);
    Edit_search = new QLineEdit(Panel_search);
    Edit_search->setObjectName(QStringLiteral("Edit_search"));
    search->addWidget(Edit_search, 1);
    btn_quicksearch = make_bar_button(Panel_search, search, "btn_quicksearch", QStringLiteral("查询"));
    auto *group = new QFrame(Panel_search);
    group->setObjectName(QStringLiteral("GroupMatch"));
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    match_contains = new QRadioButton(QStringLiteral("包含"), group);
    match_starts = new QRadioButton(QStringLiteral("开头"), group);
    match_equals = new QRadioButton(QStringLiteral("等于"), group);
    groupLayout->addWidget(match_contains);
    groupLayout->addWidget(match_starts);
    groupLayout->addWidget(match_equals);
    match_contains->setChecked(true);
    search->addWidget(group);
    CheckUpperCase = new QCheckBox(QStringLiteral("查询值为大写:"), Panel_search);
    CheckUpperCase->setObjectName(QStringLiteral("CheckUpperCase"));
    CheckUpperCase->setChecked(true);
    search->addWidget(CheckUpperCase);
    lblStatusInfo = make_bar_button(Panel_search, search, "lblStatusInfo", QStringLiteral("状态说明"));
    client->addWidget(Panel_search);

    // RequestTabControlChange gives tabs 0, 1 and 2 fixed meanings (keep, show all, toggle order);
    // ApplyTabString may later replace these texts with configured ones.
    RequestTabControl = new QTabBar(clientArea());
    RequestTabControl->setObjectName(QStringLiteral("RequestTabControl"));
    RequestTabControl->addTab(QStringLiteral("保持不变 ( na )"));
    RequestTabControl->addTab(QStringLiteral("显示所有数据 ( &* )"));
    RequestTabControl->addTab(kDescendingTab);
    client->addWidget(RequestTabControl);

    auto *split = new QSplitter(Qt::Vertical, clientArea());
    Grid_master = new TKWDBGrid(split);
    Grid_master->setObjectName(QStringLiteral("Grid_master"));
    Grid_master->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_master->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_detail = new TKWDBGrid(split);
    Grid_detail->setObjectName(QStringLiteral("Grid_detail"));
    Grid_detail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_detail->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Stays hidden unless LoadListParameters finds a detail table that is not marked invisible.
    Grid_detail->setVisible(false);
    client->addWidget(split, 1);

    Panel_packet = new QFrame(clientArea());
    Panel_packet->setObjectName(QStringLiteral("Panel_packet"));
    auto *packet = new QHBoxLayout(Panel_packet);
    packet->setContentsMargins(0, 0, 0, 0);
    Edit_packet = new QSpinBox(Panel_packet);
    Edit_packet->setObjectName(QStringLiteral("Edit_packet"));
    Edit_packet->setRange(0, 99999999);
    // The default of 15 is replaced by the packet size from the list's settings in
    // LoadListParameters.
    Edit_packet->setValue(15);
    packet->addWidget(Edit_packet);
    Panel_packet->setVisible(false);
    client->addWidget(Panel_packet);

    connect(btn_quicksearch, &QToolButton::clicked, this, guarded(this, [this] { btn_quicksearchClick(); }));
    connect(lblStatusInfo, &QToolButton::clicked, this, guarded(this, [] {
                show_message_kind(
                    QStringLiteral("状态值说明:\n\"O\"表示正常,\n\"S\"表示已结帐,\n\"X\"表示已作废 "),
                    mkInformation);
            }));
    connect(Grid_master, &QAbstractItemView::doubleClicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(Grid_master, &TKWDBGrid::titleClicked, this, guarded(this, [this](int column) {
                if (const TDataField *field = Grid_master->fieldAt(column))
                    Grid_masterTitleClick(field->FieldName());
            }));
    connect(Grid_detail, &TKWDBGrid::titleClicked, this, guarded(this, [this](int column) {
                if (const TDataField *field = Grid_detail->fieldAt(column))
                    Grid_detailTitleClick(field->FieldName());
            }));
    connect(RequestTabControl, &QTabBar::tabBarClicked, this,
            guarded(this, [this](int index) { RequestTabControlChange(index); }));

    // From here the form works on m_set only; LoadListParameters fills defaults into its settings
    // and reads them back.
    m_set = new Tfrm_zlstcomp(this);
    m_set->setLstForm(LstComp.LstForm());
    m_set->MasterData = LstComp.MasterData;
    m_set->DetailData = LstComp.DetailData;
    m_set->Pgm = LstComp.Pgm;
    m_set->DatasetLinkFieldName = LstComp.DatasetLinkFieldName;
    m_set->LookupMode = LstComp.LookupMode;
    m_set->LookupField = LstComp.LookupField;
    m_set->LookupResultField = LstComp.LookupResultField;
    m_set->F9CallBy = LstComp.F9CallBy;
    m_set->F10CallBy = LstComp.F10CallBy;

    // Order matters: buttons can be enabled only once the parameters have set the child, report
    // and F-key program ids.
    LoadListParameters();
    UpdateCommandButtons();

    // Key preview sends keys to FormKeyDown, which runs the commands; the actions themselves are
    // never added to a widget.
    enableKeyPreview();
}

Tfrm_zlst::~Tfrm_zlst()
{
    // AfterScroll is cleared before Close so that closing the master cannot run LoadDetailRows on
    // a form being destroyed.
    if (m_master) {
        m_master->AfterScroll = nullptr;
        m_master->Close();
    }
    if (m_detail)
        m_detail->Close();
}

QString Tfrm_zlst::ProgramID() const
{
    return m_set->Pgm.LstFormPgmID;
}

int Tfrm_zlst::PacketSize() const
{
    return Edit_packet->value();
}

QString Tfrm_zlst::MasterSQL() const
{
    return m_master ? m_master->SQLText() : QString();
}

// Tab 2's text is the only record of the direction; with fewer than three tabs the list counts as
// ascending.
bool Tfrm_zlst::descending() const
{
    return RequestTabControl->count() > 2 && RequestTabControl->tabText(2).endsWith(QStringLiteral("◆"));
}

void Tfrm_zlst::LoadListParameters()
{
    TDataProperty &master = m_set->MasterData;
    TDataProperty &detail = m_set->DetailData;
    TPgmProperty &pgm = m_set->Pgm;
    // A missing master dataset or program id stops the load before anything is read for the
    // program.
    if (!master.DataSet)
        raise_error(text_by_language(QStringLiteral("主表数据源设置错误!"),
                                     QStringLiteral("Master List dataset: setup Error.")));
    if (pgm.LstFormPgmID.isEmpty())
        raise_error(text_by_language(QStringLiteral("程序模块编号设置错误!"),
                                     QStringLiteral("Program ID: setup Error.")));
    setFormID(pgm.LstFormPgmID);
    SetStatusText(PanelProgramId, pgm.LstFormPgmID);

    TdbOClientConnection *connection = zdm_master->client_connection;
    TdbOClientDataset *work = zdm_master->cds_query1;
    // Parameters in XML from the session take precedence; without them they are read from the
    // database for the program id on cds_query1.
    const QString xml = rvglobal1().PgmParameter();
    if (!xml.isEmpty()) {
        m_set->apply_xml_parameters(xml, program_description(pgm.LstFormPgmID).value_or(QString()));
    } else {
        m_set->apply_parameters(load_list_parameters(connection, work, pgm.LstFormPgmID));
    }

    const QString link = m_set->DatasetLinkFieldName;
    if (m_set->LstForm().Caption.isEmpty())
        raise_error(QStringLiteral("Parameter: FORMCAPTION setup Error."));
    if (master.TableName.isEmpty())
        raise_error(QStringLiteral("Parameter: MASTERTABLE setup Error."));
    if (master.OrderBy.isEmpty())
        raise_error(QStringLiteral("Parameter: MASTERORDERBY setup Error."));
    if (!detail.TableName.isEmpty()) {
        if (!detail.DataSet)
            raise_error(QStringLiteral("Detail List dataset: setup Error."));
        if (detail.OrderBy.isEmpty())
            raise_error(QStringLiteral("Parameter: DETAILORDERBY setup Error."));
        if (link.isEmpty())
            raise_error(QStringLiteral("Parameter: LINKFIELD setup Error."));
    }
    // The link column must appear in both column lists when the master names its columns, since
    // detail rows are fetched by the master's value in that column.
    if (!master.SelectColumn.isEmpty()) {
        if (!master.SelectColumn.contains(link))
            raise_error(QStringLiteral("Parameter: MASTERSELECTCOL do not contain field: ") + link
                        + QStringLiteral(" setup Error."));
        if (!detail.SelectColumn.contains(link))
            raise_error(QStringLiteral("Parameter: DETAILSELECTCOL do not contain field: ") + link
                        + QStringLiteral(" setup Error."));
    }

    setWindowTitle(m_set->LstForm().Caption);
    ensureFormCreated();
    SetStatusText(PanelProgramId, pgm.LstFormPgmID);
    // Key and search field both start as the master's order-by column; a title click later changes
    // only the search field, and the key stays.
    m_keyField = master.OrderBy;
    m_searchField = master.OrderBy;

    // Empty column lists mean all columns ("*"); detail lists get the same default only when there
    // is a detail table.
    if (master.SelectColumn.isEmpty())
        master.SelectColumn = QStringLiteral("*");
    if (master.ViewColumn.isEmpty())
        master.ViewColumn = QStringLiteral("*");
    const bool hasDetail = !detail.TableName.isEmpty();
    if (hasDetail) {
        if (detail.SelectColumn.isEmpty())
            detail.SelectColumn = QStringLiteral("*");
        if (detail.ViewColumn.isEmpty())
            detail.ViewColumn = QStringLiteral("*");
    }
    m_masterFixed = master.FixedColumn;
    m_detailFixed = detail.FixedColumn;
    // The detail grid shows only for a detail table whose Invisible flag is not "Y".
    m_detailVisible = hasDetail && detail.Invisible != QLatin1String("Y");

    const ListRunSettings run = apply_list_ini_settings(*m_set, connection, work);
    Edit_packet->setValue(run.PacketSize);

    m_baseSql = list_base_statement(master.SelectColumn, master.TableName, pgm.ChildPgmID);

    // A nonzero packet size opens the list empty ("1=2") until a search or "show all"; a size of 0
    // opens it on all rows ("1=1").
    if (master.FilterString.isEmpty())
        master.FilterString = PacketSize() != 0 ? QStringLiteral("1=2") : QStringLiteral("1=1");
    m_masterFilter = master.FilterString;
    // m_loadedFilter keeps the opening filter so that "show all" can go back to it.
    m_loadedFilter = master.FilterString;

    m_master = master.DataSet;
    m_master->AfterScroll = nullptr;
    Grid_master->setDataSet(m_master);
    setup_grid_columns(Grid_master, master.GridColumn, master.ViewColumn, master.OrderBy);
    // A hidden first column is added to the fixed count, so the visible fixed columns stay as
    // configured.
    if (!Grid_master->columns().isEmpty() && !Grid_master->columns().first().Visible)
        ++m_masterFixed;
    // Every reset of the master rows refreshes the record count and the condition tooltip.
    connect(m_master, &TdbOClientDataset::dataReset, this, [this] { updateCounts(); });

    Grid_detail->setVisible(m_detailVisible);
    if (m_detailVisible) {
        m_detail = detail.DataSet;
        m_detail->setSQL(list_lines_base_statement(lines_of(detail, link)));
        Grid_detail->setDataSet(m_detail);
        setup_grid_columns(Grid_detail, detail.GridColumn, detail.ViewColumn, detail.OrderBy);
        if (!Grid_detail->columns().isEmpty() && !Grid_detail->columns().first().Visible)
            ++m_detailFixed;
        // Detail rows follow the master row only when the detail grid shows; otherwise no scroll
        // handler is set.
        m_master->AfterScroll = [this](TdbOClientDataset &) { LoadDetailRows(); };
    }

    // As a picker the list shows OK, hides the packet panel and starts with a starts-with match.
    if (m_set->LookupMode) {
        Panel_packet->setVisible(false);
        btn_ok->setVisible(true);
        btn_ok->setText(QStringLiteral("确定"));
        match_starts->setChecked(true);
    } else {
        btn_ok->setVisible(false);
        match_contains->setChecked(true);
    }

    if (!run.TabString.isEmpty())
        ApplyTabString(run.TabString);
    // Without a print option nothing is printed after a save ("N").
    m_docPrintOption = run.DocPrintOption.isEmpty() ? QStringLiteral("N") : run.DocPrintOption;
    // Set after ApplyTabString, which may have replaced the fixed tab texts, so that tab 2 shows
    // the master's configured direction.
    if (RequestTabControl->count() > 2)
        RequestTabControl->setTabText(2, master.SortAscending == QLatin1String("N") ? kDescendingTab
                                                                                    : kAscendingTab);

    m_master->setPacketSize(0);
    openMaster(masterQuery(true, QString()) + orderClause());
}

void Tfrm_zlst::ApplyTabString(const QString &tabs)
{
    // Signals are blocked so removing, adding and selecting tabs do not run
    // RequestTabControlChange.
    const QSignalBlocker block(RequestTabControl);
    while (RequestTabControl->count() > 0)
        RequestTabControl->removeTab(0);
    for (const QString &piece : split_commas(tabs))
        RequestTabControl->addTab(piece);
    RequestTabControl->setCurrentIndex(0);
}

QString Tfrm_zlst::masterQuery(bool withFilter, const QString &condition) const
{
    // withFilter false leaves the stored filter out, which callers use while it is the opening
    // "1=2" so that a search is not combined with a filter matching nothing.
    return list_statement(m_baseSql, withFilter ? m_masterFilter : QString(), condition);
}

QString Tfrm_zlst::orderClause() const
{
    return list_order_clause(m_searchField, descending());
}

void Tfrm_zlst::setMasterSql(const QString &sql)
{
    // only the text: the rows on screen stay until the next search
    m_master->setSQL(sql);
}

void Tfrm_zlst::openMaster(const QString &sql)
{
    open_list_rows(m_master, sql);
    updateCounts();
}

bool Tfrm_zlst::openMasterOrShow(const QString &sql)
{
    // An AppError is shown in a box and a SilentAbort is dropped quietly; both return false so
    // callers keep their previous state (tab text, m_showingAll). Other exceptions still go up.
    try {
        openMaster(sql);
    } catch (const AppError &e) {
        show_error_box(e);
        return false;
    } catch (const SilentAbort &) {
        return false;
    }
    return true;
}

void Tfrm_zlst::rerunMaster()
{
    // Reopens the master's current text, so the last search, filter and order all stay.
    openMaster(MasterSQL());
}

void Tfrm_zlst::locateKey(const QString &key)
{
    // An empty key or a closed master leaves the cursor where it is.
    if (!key.isEmpty() && m_master->Active())
        m_master->Locate(m_keyField, key, loCaseInsensitive);
}

QString Tfrm_zlst::currentValue(const QString &fieldName) const
{
    // Empty for an empty field name, no master, a closed or empty master, or a missing field, so
    // callers cannot tell a blank value from no row.
    if (fieldName.isEmpty() || !m_master || !m_master->Active() || m_master->IsEmpty())
        return QString();
    const TDataField *f = m_master->FindField(fieldName);
    return f ? f->asString() : QString();
}

QString Tfrm_zlst::currentCondition() const
{
    return row_condition(m_keyField, currentValue(m_keyField));
}

void Tfrm_zlst::updateCounts()
{
    const int count = m_master && m_master->Active() ? m_master->RecordCount() : 0;
    // The English locale groups digits, so 1234 rows show as "1,234" followed by the record word.
    SetStatusText(PanelRecordCount,
                  QLocale(QLocale::English).toString(count)
                      + caption_by_language(QStringLiteral(" records"), QStringLiteral(" 条记录")));
    QString hint = caption_by_language(QStringLiteral("Query Result: "), QStringLiteral("查询条件: "));
    // While the opening "1=2" is in place it was left out of the query, so the tooltip shows only
    // the quick condition; with a filter "F" and condition "C" it reads "F and C".
    if (m_masterFilter == QLatin1String("1=2") && !m_quickCondition.isEmpty())
        hint += m_quickCondition;
    else if (!m_quickCondition.isEmpty())
        hint += m_masterFilter + QStringLiteral(" and ") + m_quickCondition;
    else
        hint += m_masterFilter;
    Grid_master->setToolTip(hint);
}

void Tfrm_zlst::LoadDetailRows()
{
    // Runs on every master scroll; with no master row the link value is empty.
    if (!m_detailVisible || !m_detail)
        return;
    const TListLines lines = lines_of(m_set->DetailData, m_set->DatasetLinkFieldName);
    open_list_rows(m_detail, list_lines_statement(lines, currentValue(lines.linkField)));
    // Only the APPLYHDR list rounds its detail amounts, and only in the local rows.
    if (same_text(ProgramID(), "APPLYHDR"))
        round_local_amounts(m_detail, {QStringLiteral("CAC_AMT"), QStringLiteral("ARC_AMT"),
                                       QStringLiteral("CAD_AMT"), QStringLiteral("ARD_AMT"),
                                       QStringLiteral("ARC_APPLY"), QStringLiteral("ARD_APPLY")});
}

void Tfrm_zlst::SetLookupSearchText(const QString &Text)
{
    Edit_search->setText(Text);
    // Empty text only fills the edit and does not search.
    if (!Text.isEmpty())
        btn_quicksearchClick();
}

void Tfrm_zlst::btn_quicksearchClick()
{
    QString text = Edit_search->text().trimmed();
    QString sql;
    // An empty search drops the quick condition and reruns with the stored filter alone.
    if (text.isEmpty()) {
        m_quickCondition.clear();
        sql = masterQuery(true, QString());
    } else {
        if (CheckUpperCase->isChecked())
            text = text.toUpper();
        // The date form is used only when the master is open and its search field is a date or
        // datetime column.
        const TDataField *field = m_master->Active() ? m_master->FindField(m_searchField) : nullptr;
        const TListMatch match = match_starts->isChecked()   ? TListMatch::StartsWith
                                 : match_equals->isChecked() ? TListMatch::Equals
                                                             : TListMatch::Contains;
        const std::optional<QString> searched =
            list_search_condition(m_searchField, field && is_date_time_type(field->DataType()), match, text);
        // No condition means the text is not a valid date for a date column; the raise leaves the
        // rows as they were.
        if (!searched)
            raise_error(text_by_language(QStringLiteral("请输入正确的日期格式(如: 2011/01/31)!"),
                                         QStringLiteral("Input value should be in the format yyyy/mm/dd "
                                                        "(e.g. 2011/01/31)!")));
        const QString condition = *searched;
        m_quickCondition = condition;
        m_showingAll = false; // a search narrows what is shown
        // The opening "1=2" is left out, so the search alone decides the rows; any other filter
        // still applies.
        sql = masterQuery(m_masterFilter != QLatin1String("1=2"), condition);
    }
    sql += orderClause();
    // A row-count check for one list kind, which may raise before the open so that the old rows
    // stay.
    checkRowLimit(sql);
    openMaster(sql);
    UpdateCommandButtons();
    // Selecting the text lets the next typing replace it.
    Edit_search->selectAll();
}

void Tfrm_zlst::checkRowLimit(const QString &sql)
{
    // Only the JOBPAYDTL child list counts rows before opening.
    if (!same_text(m_set->Pgm.ChildPgmID, "JOBPAYDTL"))
        return;
    if (const std::optional<TRowLimit> over = rows_over_display_limit(sql)) {
        const qlonglong count = over->count;
        const qlonglong limit = over->limit;
        // Buttons and selection are refreshed here because the raise below skips the rest of
        // btn_quicksearchClick.
        UpdateCommandButtons();
        Edit_search->selectAll();
        raise_error(text_by_language(
            QStringLiteral("查询的记录数= %1 超过最大条数= %2,请输入条件再查找 !").arg(count).arg(limit),
            QStringLiteral("Record Selected = %1 > Max Limit = %2 !").arg(count).arg(limit)));
    }
}

void Tfrm_zlst::Grid_masterTitleClick(const QString &fieldName)
{
    // The clicked column becomes both the search field and, through orderClause, the sort column.
    m_searchField = fieldName;
    if (m_showingAll && Edit_search->text().trimmed().isEmpty()) {
        // Sorting what "show all" shows: the opening filter ("1=2") must not come back and empty the list.
        if (openMasterOrShow(masterQuery(m_masterFilter != QLatin1String("1=2"), m_quickCondition)
                             + orderClause()))
            UpdateCommandButtons();
        return;
    }
    // Any other click reruns the quick search with the current text, now searched and sorted by
    // the clicked column.
    m_showingAll = false;
    btn_quicksearchClick();
}

void Tfrm_zlst::Grid_detailTitleClick(const QString &fieldName)
{
    // Only stored: the next LoadDetailRows and the next child edit use it as the detail order.
    m_set->DetailData.OrderBy = fieldName;
}

void Tfrm_zlst::RequestTabControlChange(int index)
{
    m_master->setPacketSize(0);
    // Puts the highlight back on tab 0 without running this handler again.
    auto selectFirst = [this] {
        const QSignalBlocker block(RequestTabControl);
        RequestTabControl->setCurrentIndex(0);
    };
    if (index == 0) {
        // With paging only the SQL text changes; the rows on screen stay until the next search.
        if (PacketSize() != 0) {
            setMasterSql(masterQuery(true, QString()) + orderClause());
            m_showingAll = false;
        }
        return;
    }
    if (index == 1) {
        const QString question = text_by_language(QStringLiteral("你确定要查看所有的记录吗?"),
                                                  QStringLiteral("Are you sure you want ALL the records?"));
        // Anything but Yes only moves the highlight back to tab 0.
        if (show_message_kind(question, mkConfirmation) != mrYes) {
            selectFirst();
            return;
        }
        // The USRDTL list keeps the SUPERVISOR user out of "all".
        m_quickCondition =
            same_text(m_set->Pgm.ChildPgmID, "USRDTL") ? QStringLiteral("USERID<>'SUPERVISOR'") : QString();
        m_masterFilter = m_loadedFilter;
        // "1=2" only keeps the list empty until a search; "all records" means all of them
        const QString sql =
            masterQuery(m_masterFilter != QLatin1String("1=2"), m_quickCondition) + orderClause();
        if (!openMasterOrShow(sql))
            return;
        m_showingAll = true;
        UpdateCommandButtons();
        return;
    }
    if (index == 2) {
        ToggleSortOrder();
        selectFirst();
        return;
    }
    // Further tabs come from the configured tab string: "%" opens the settings, "<=" and "=>" go
    // to the first and last row, and any other caption searches rows starting with it.
    if (index < 0 || index >= RequestTabControl->count())
        return;
    const QString caption = RequestTabControl->tabText(index);
    if (caption == QLatin1String("%")) {
        OpenListSettings();
    } else if (caption == QLatin1String("<=")) {
        if (m_master->Active())
            m_master->First();
    } else if (caption == QLatin1String("=>")) {
        if (m_master->Active())
            m_master->Last();
    } else {
        // The caption is upper-cased when the upper-case box is checked and lower-cased when it is
        // not.
        const QString text = CheckUpperCase->isChecked() ? caption.toUpper() : caption.toLower();
        m_quickCondition = *list_search_condition(m_searchField, false, TListMatch::StartsWith, text);
        m_showingAll = false;
        const QString sql =
            masterQuery(m_masterFilter != QLatin1String("1=2"), m_quickCondition) + orderClause();
        if (!openMasterOrShow(sql))
            return;
        UpdateCommandButtons();
    }
}

void Tfrm_zlst::ToggleSortOrder()
{
    if (RequestTabControl->count() < 3)
        return;
    const bool toDescending = !descending();
    // The current text is edited rather than rebuilt, so the last search condition stays.
    QString sql = MasterSQL();
    // the order clause is the last part of the text: take any " desc" off and put it back as asked
    static const QRegularExpression trailingDesc(QStringLiteral("\\s+desc\\s*$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // "... order by NAME desc" loses its " desc" here and gets it back only when turning
    // descending; an ascending text is left as it is.
    sql.remove(trailingDesc);
    if (toDescending)
        sql += QStringLiteral(" desc");
    // Tab text and status message change only after the reopen succeeded.
    if (!openMasterOrShow(sql))
        return;
    RequestTabControl->setTabText(2, toDescending ? kDescendingTab : kAscendingTab);
    SetStatusText(PanelMsg, toDescending
                                ? text_by_language(QStringLiteral("表格现在是按降序排列"),
                                                   QStringLiteral("Dataset is in Descending Order now"))
                                : text_by_language(QStringLiteral("表格现在是按升序排列"),
                                                   QStringLiteral("Dataset is in Ascending Order now")));
}

void Tfrm_zlst::runAction(QAction *action)
{
    // Ignored while another command runs or when UpdateCommandButtons has disabled the action.
    if (m_busy || !action || !action->isEnabled())
        return;
    ZlstCommandScope scope(this, m_busy);
    // Key and report id are read before any command; only the three print shortcuts use them.
    const QString key = currentValue(m_keyField);
    const QString report = m_set->Pgm.ReportPgmID;
    if (action == ActionHelpCmd)
        show_message_kind(
            text_by_language(QStringLiteral("如需帮助,请与系统管理员联系。"),
                             QStringLiteral("For help, please contact your system administrator.")),
            mkInformation);
    else if (action == ActionNewCmd)
        setLstStatus(doInsert);
    else if (action == ActionEditCmd)
        setLstStatus(doEdit);
    else if (action == ActionDeleteCmd)
        setLstStatus(doDel);
    else if (action == ActionCancelCmd)
        setLstStatus(doChgStatus);
    else if (action == ActionViewCmd)
        setLstStatus(doView);
    else if (action == ActionCopyCmd)
        setLstStatus(doCopy);
    else if (action == ActionPrintCmd)
        setLstStatus(doPrint);
    else if (action == ActionF9Cmd)
        runFunctionKey(9);
    else if (action == ActionF10Cmd)
        runFunctionKey(10);
    else if (action == ActionF11Cmd)
        runFunctionKey(11);
    else if (action == ActionF12Cmd)
        runFunctionKey(12);
    else if (action == ActionPrint2ScreenCmd)
        OpenReportCentre(report, OutputScreen, key, true);
    else if (action == ActionPrint2PrinterCmd)
        OpenReportCentre(report, OutputPrinter, key, true);
    else if (action == ActionPrint2JobCmd)
        OpenReportCentre(report, OutputJob, key, true);
    // Runs after every command; a throw above skips it, but the scope still restores the panels.
    UpdateCommandButtons();
}

void Tfrm_zlst::setLstStatus(Tdostatus value)
{
    // Holds the last command started, whatever its outcome.
    m_lstStatus = value;
    ZlstCommandScope scope(this, m_busy);
    const QString child = m_set->Pgm.ChildPgmID;
    const QString link = m_set->DatasetLinkFieldName;
    switch (value) {
    case doInsert:
        // "1=2" gives the child no existing row, so it starts on a new one.
        OpenChildEdit(child, command_name(value), value, link, QStringLiteral("1=2"));
        break;
    case doEdit:
    case doDel:
    case doChgStatus:
    case doView:
    case doCopy:
        OpenChildEdit(child, command_name(value), value, link, currentCondition());
        break;
    case doPrint:
        // Printing from the list opens the report centre on screen without running the report at
        // once.
        OpenReportCentre(m_set->Pgm.ReportPgmID, OutputScreen, currentValue(m_keyField), false);
        break;
    default:
        break;
    }
}

void Tfrm_zlst::runFunctionKey(int number)
{
    const TPgmProperty &pgm = m_set->Pgm;
    const QString program = number == 9    ? pgm.F9PgmID
                            : number == 10 ? pgm.F10PgmID
                            : number == 11 ? pgm.F11PgmID
                                           : pgm.F12PgmID;
    // F11 and F12 always edit the current row in their program, linked by the list's link field.
    if (number == 11 || number == 12) {
        OpenChildEdit(program, QString(), doEdit, m_set->DatasetLinkFieldName, currentCondition());
        return;
    }
    // F9 and F10 follow their call kind: "ZDTL" edits the current row linked by the key field,
    // "ZRPT" opens the report centre, anything else runs a process form. F9 with CREDITEXTR does
    // nothing.
    const QString callBy = number == 9 ? m_set->F9CallBy : m_set->F10CallBy;
    if (callBy == QLatin1String("ZDTL"))
        OpenChildEdit(program, QString(), doEdit, m_keyField, currentCondition());
    else if (callBy == QLatin1String("ZRPT"))
        OpenReportCentre(program, OutputScreen, currentValue(m_keyField), false);
    else if (!(number == 9 && same_text(program, "CREDITEXTR")))
        OpenProcessForm(program);
}

void Tfrm_zlst::OpenProcessForm(const QString &programId)
{
    QString key = currentValue(m_keyField);
    // False means nothing changed, so the list is not reloaded.
    if (!open_process_form(programId, key, this))
        return;
    rerunMaster();
    UpdateCommandButtons();
    // The cursor goes back with a partial, case-insensitive match on the remembered key.
    if (!key.isEmpty())
        m_master->Locate(m_keyField, key, loCaseInsensitive | loPartialKey);
}

void Tfrm_zlst::OpenChildEdit(const QString &childPgmId, const QString &commandName, Tdostatus command,
                              const QString &linkField, const QString &condition)
{
    // A record-edit form runs inside the generic edit host; a form of another kind registered as a
    // list's child is run as it is, with the host's settings as properties.
    const QString className = FormRegistry::class_name_for_program(childPgmId);
    std::unique_ptr<QWidget> widget;
    {
        // The busy cursor shows only while the form is created.
        BusyCursor busy;
        widget.reset(FormRegistry::create(className, nullptr));
    }
    if (!widget)
        raise_error(QStringLiteral("Class ") + className + QStringLiteral(" not found"));
    // A Tfrm_zdtlmas is embedded in a Tfrm_zdtl host; any other QDialog gets the settings as
    // dynamic properties; any other widget is refused.
    auto *recordForm = qobject_cast<Tfrm_zdtlmas *>(widget.get());
    auto *dialog = qobject_cast<QDialog *>(widget.get());
    if (!recordForm && !dialog)
        raise_error(className + QStringLiteral(" is not a record-edit form"));

    QString caption = windowTitle() + QStringLiteral(" - ") + commandName;
    // Only edit and view add who created and last changed the row to the caption.
    if (command == doEdit || command == doView) {
        try {
            const QString firstStaff = currentValue(QStringLiteral("FirstStaff"));
            if (!firstStaff.isEmpty())
                caption += caption_by_language(QStringLiteral(", Created by "), QStringLiteral(", 创建: "))
                           + firstStaff + caption_by_language(QStringLiteral(" on "), QStringLiteral(" 于 "))
                           + currentValue(QStringLiteral("FirstUpDate"));
            const QString lastStaff = currentValue(QStringLiteral("LastStaff"));
            if (!lastStaff.isEmpty())
                caption +=
                    caption_by_language(QStringLiteral(", Last Update: "), QStringLiteral(", 最后修改: "))
                    + lastStaff + caption_by_language(QStringLiteral(" on "), QStringLiteral(" 于 "))
                    + currentValue(QStringLiteral("LastUpDate"));
        } catch (...) {
            // the audit note is a courtesy; a list without those columns opens all the same
        }
    }
    // Read before the child runs so the cursor can return to the same row after the reload.
    const QString key = currentValue(m_keyField);
    QString savedKey;
    if (recordForm) {
        std::unique_ptr<Tfrm_zdtl> host(make_form<Tfrm_zdtl>());
        host->setWindowTitle(caption);
        host->ListProgramID = ProgramID();
        host->ChildProgramID = childPgmId;
        host->Command = command;
        host->KeyFieldName = m_keyField;
        host->MasterFilter = condition;
        host->LinkFieldName = linkField;
        host->DetailOrderBy = m_set->DetailData.OrderBy;
        // From here the record form belongs to the host, and widget no longer deletes it.
        widget.release();
        host->EmbedChildForm(recordForm);
        // Cancelling returns without reloading the list or printing.
        if (host->RunEditCommand() != QDialog::Accepted)
            return;
        savedKey = host->SavedKeyValue;
    } else {
        dialog->setWindowTitle(caption);
        dialog->setProperty("MasterFilter", condition);
        dialog->setProperty("LinkFieldName", linkField);
        dialog->setProperty("DetailOrderBy", m_set->DetailData.OrderBy);
        dialog->setProperty("KeyFieldName", m_keyField);
        dialog->setProperty("Command", int(command));
        dialog->setProperty("ListProgramID", ProgramID());
        dialog->setProperty("ChildProgramID", childPgmId);
        if (dialog->exec() != QDialog::Accepted)
            return;
        savedKey = dialog->property("SavedKeyValue").toString();
    }
    // Deletes a dialog that ran on its own; after the embed, widget holds nothing.
    widget.reset();

    // After an accepted child the rows are reloaded, the cursor goes back to the row, and the save
    // may be printed.
    rerunMaster();
    locateKey(key);
    SetStatusText(PanelMsg,
                  commandName
                      + text_by_language(QStringLiteral("记录成功."), QStringLiteral(" record is success.")));
    UpdateCommandButtons();
    printAfterSave(savedKey, commandName);
}

void Tfrm_zlst::printAfterSave(const QString &savedKey, const QString &commandName)
{
    const QString report = m_set->Pgm.ReportPgmID;
    // No print without a report id, with option "N", without a saved key, or after a command
    // without a name.
    if (report.isEmpty() || m_docPrintOption == QLatin1String("N") || savedKey.isEmpty()
        || commandName.isEmpty())
        return;
    int output = -1;
    if (m_docPrintOption == QLatin1String("S"))
        output = OutputScreen;
    else if (m_docPrintOption == QLatin1String("P"))
        output = OutputPrinter;
    else if (m_docPrintOption == QLatin1String("J"))
        output = OutputJob;
    // An option other than "S", "P" or "J" prints nothing.
    if (output < 0)
        return;
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("打印中..."), QStringLiteral("Printing...")));
    // Lets the "Printing..." message be painted before the report centre takes over.
    QCoreApplication::processEvents();
    // the record is saved whatever the printer does; the user sees the end of printing either way
    run_guarded([&] {
        if (!g_reportCentre)
            raise_error(QStringLiteral("Class Tfrm_rptsel not found"));
        g_reportCentre(report, savedKey, output, true);
    });
    SetStatusText(PanelMsg,
                  text_by_language(QStringLiteral("打印完成!"), QStringLiteral("Printing is completed!")));
}

void Tfrm_zlst::OpenReportCentre(const QString &reportId, int output, const QString &keyValue, bool runAtOnce)
{
    if (!g_reportCentre)
        raise_error(QStringLiteral("Class Tfrm_rptsel not found"));
    // When the report centre returns, the list is reloaded and the cursor put back on keyValue.
    g_reportCentre(reportId, keyValue, output, runAtOnce);
    rerunMaster();
    locateKey(keyValue);
}

void Tfrm_zlst::UpdateCommandButtons()
{
    const TPgmProperty &pgm = m_set->Pgm;
    // Flags 1 to 12 are the characters of the rights string, after commands the program does not
    // offer were turned off.
    const QString rights = offered_rights(rvglobal1().PgmFunkey(), rvglobal1().PgmFunList());
    // Commands on a row need a nonempty master; help, new, the report and the F keys do not.
    const bool empty = !m_master || !m_master->Active() || m_master->IsEmpty();
    const bool child = !pgm.ChildPgmID.isEmpty();
    const bool report = !pgm.ReportPgmID.isEmpty();
    btn_help->setEnabled(has_right_flag(rights, 1));
    btn_new->setEnabled(has_right_flag(rights, 2) && child);
    btn_edit->setEnabled(!empty && has_right_flag(rights, 3) && child);
    btn_del->setEnabled(!empty && has_right_flag(rights, 4) && child);
    btn_chgstatus->setEnabled(!empty && has_right_flag(rights, 5) && child);
    btn_view->setEnabled(!empty && has_right_flag(rights, 6) && child);
    btn_copy->setEnabled(!empty && has_right_flag(rights, 7) && child);
    btn_report->setEnabled(has_right_flag(rights, 8) && report);
    btn_F9->setEnabled(has_right_flag(rights, 9) && !pgm.F9PgmID.isEmpty());
    btn_F10->setEnabled(has_right_flag(rights, 10) && !pgm.F10PgmID.isEmpty());
    btn_F11->setEnabled(has_right_flag(rights, 11) && !pgm.F11PgmID.isEmpty());
    btn_F12->setEnabled(has_right_flag(rights, 12) && !pgm.F12PgmID.isEmpty());
    btn_exit->setEnabled(true);

    const QStringList hints = rvglobal1().PgmFunList().split(QLatin1Char(','));
    auto hint = [&hints](int i) { return i < hints.size() ? hints.at(i) : QString(); };
    QToolButton *const first[] = {btn_help,      btn_new,  btn_edit, btn_del,
                                  btn_chgstatus, btn_view, btn_copy, btn_report};
    for (int i = 0; i < 8; ++i)
        first[i]->setToolTip(hint(i));
    QToolButton *const fkeys[] = {btn_F9, btn_F10, btn_F11, btn_F12};
    const QString captions[] = {pgm.F9PgmCaption, pgm.F10PgmCaption, pgm.F11PgmCaption, pgm.F12PgmCaption};
    // An F-key button gets its caption and tooltip only when the function list has an item for it.
    for (int i = 0; i < 4; ++i) {
        if (hint(8 + i).isEmpty())
            continue;
        fkeys[i]->setToolTip(hint(8 + i) + QStringLiteral(" (F%1)").arg(9 + i));
        fkeys[i]->setText(captions[i]);
    }

    const bool panel = Panel_function->isVisibleTo(this);
    // The JOBPAYHDR list rounds PAYAMOUNT in its local rows each time the buttons are updated.
    if (same_text(ProgramID(), "JOBPAYHDR"))
        round_local_amounts(m_master, {QStringLiteral("PAYAMOUNT")});
    // The three print shortcuts follow the report button's state.
    const QList<QPair<QToolButton *, QAction *>> pairs = {
        {btn_help, ActionHelpCmd},
        {btn_new, ActionNewCmd},
        {btn_edit, ActionEditCmd},
        {btn_del, ActionDeleteCmd},
        {btn_chgstatus, ActionCancelCmd},
        {btn_view, ActionViewCmd},
        {btn_copy, ActionCopyCmd},
        {btn_report, ActionPrintCmd},
        {btn_F9, ActionF9Cmd},
        {btn_F10, ActionF10Cmd},
        {btn_F11, ActionF11Cmd},
        {btn_F12, ActionF12Cmd},
        {btn_report, ActionPrint2ScreenCmd},
        {btn_report, ActionPrint2PrinterCmd},
        {btn_report, ActionPrint2JobCmd},
    };
    // while a command runs the panel itself is disabled; what counts is the button's own state
    for (const auto &[button, action] : pairs)
        action->setEnabled(button->isEnabledTo(Panel_function) && panel);
}

void Tfrm_zlst::btn_okClick()
{
    if (m_set->LookupMode) {
        // The result field falls back to LookupField when no separate result field is set.
        const QString field =
            m_set->LookupResultField.isEmpty() ? m_set->LookupField : m_set->LookupResultField;
        m_lookupResult = currentValue(field);
        // Accepting ends the modal run with the current row's value held in m_lookupResult.
        done(QDialog::Accepted);
        return;
    }
    // Outside a picker, OK and a double click act as View when View is allowed.
    if (btn_view->isEnabledTo(Panel_function))
        runAction(ActionViewCmd);
}

void Tfrm_zlst::btn_exitClick()
{
    close();
}

void Tfrm_zlst::OpenListSettings()
{
    std::unique_ptr<Tfrm_zlstparm> dialog(make_form<Tfrm_zlstparm>());
    QStringList tabs;
    for (int i = 0; i < RequestTabControl->count(); ++i)
        tabs << RequestTabControl->tabText(i);
    // The dialog gets the current tab captions, packet size and sort direction; its result is not
    // read here.
    dialog->Setup(ProgramID(), m_set->MasterData.TableName, tabs, PacketSize(), descending(),
                  m_set->Pgm.ReportPgmID, rvglobal1().RptPrintDocOption());
    dialog->exec();
}

void Tfrm_zlst::ExportToHtml()
{
    // An empty list only shows a message; no file is written.
    if (!m_master || !m_master->Active() || m_master->IsEmpty()) {
        SetStatusText(PanelMsg, text_by_language(QStringLiteral("没有数据,不能导出"),
                                                 QStringLiteral("Dataset is empty, no print out")));
        return;
    }
    // The same temp.html in the report temp folder is overwritten by each export.
    const QString fileName = QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("temp.html"));
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        raise_error(QStringLiteral("Unable to write to ") + fileName);
    QTextStream out(&file);
    out << "<html><head><meta charset=\"utf-8\"><title>" << windowTitle().toHtmlEscaped()
        << "</title></head><body><table border=\"1\">\n<tr>";
    QList<int> columns;
    // Only visible grid columns are written, with the titles and texts the grid shows.
    for (int c = 0; c < Grid_master->model()->columnCount(); ++c) {
        if (Grid_master->isColumnHidden(c))
            continue;
        columns << c;
        out << "<th>" << Grid_master->columnTitle(c).toHtmlEscaped() << "</th>";
    }
    out << "</tr>\n";
    for (int r = 0; r < Grid_master->model()->rowCount(); ++r) {
        out << "<tr>";
        for (int c : std::as_const(columns))
            out << "<td>" << Grid_master->displayText(r, c).toHtmlEscaped() << "</td>";
        out << "</tr>\n";
    }
    out << "</table></body></html>\n";
    file.close();
    // The screen may be closed while the desktop opens the file.
    const QPointer<Tfrm_zlst> alive(this);
    if (g_fileOpener)
        g_fileOpener(fileName);
    else
        open_written_file(fileName);
    if (alive && m_master)
        m_master->First();
}

void Tfrm_zlst::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    const bool ctrl = shift & Qt::ControlModifier;
    // Setting key to 0 marks a key as handled. Ctrl+Enter is tested before plain Enter so that it
    // takes the row instead of searching.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ctrl) {
        key = 0;
        if (btn_ok->isVisibleTo(this))
            btn_okClick();
        return;
    }
    if (key == Qt::Key_Escape) {
        key = 0;
        btn_exitClick();
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        key = 0;
        // Enter searches wherever it is pressed, also in a picker's rows: a row is taken only by Ctrl+Enter
        // or a double click, so that the search key never takes a row the clerk did not mean.
        btn_quicksearchClick();
        return;
    }
    if (ctrl && key == Qt::Key_F) {
        key = 0;
        Edit_search->setFocus();
        return;
    }
    QAction *const byKey[] = {ActionHelpCmd,   ActionNewCmd,  ActionEditCmd, ActionDeleteCmd,
                              ActionCancelCmd, ActionViewCmd, ActionCopyCmd, ActionPrintCmd,
                              ActionF9Cmd,     ActionF10Cmd,  ActionF11Cmd,  ActionF12Cmd};
    // Qt's F1 to F12 codes follow one another, so F3 gives index 2, ActionEditCmd. An F key with
    // Ctrl does nothing here.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12 && !ctrl) {
        QAction *action = byKey[key - Qt::Key_F1];
        key = 0;
        runAction(action);
        return;
    }
    if (ctrl && (key == Qt::Key_S || key == Qt::Key_P || key == Qt::Key_J)) {
        QAction *action = key == Qt::Key_S   ? ActionPrint2ScreenCmd
                          : key == Qt::Key_P ? ActionPrint2PrinterCmd
                                             : ActionPrint2JobCmd;
        key = 0;
        runAction(action);
    }
}

bool Tfrm_zlst::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the search label exports the list; any failure is handled by run_guarded.
    if (watched == lblSearch && event->type() == QEvent::MouseButtonDblClick) {
        run_guarded([this] { ExportToHtml(); });
        return true;
    }
    return Tfrm_zform::eventFilter(watched, event);
}

void Tfrm_zlst::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    // The RECEIVER list starts with the upper-case box unchecked, so searches keep the typed case.
    if (same_text(m_set->Pgm.ChildPgmID, "RECEIVER"))
        CheckUpperCase->setChecked(false);
}

void Tfrm_zlst::FormClose(QCloseEvent *event)
{
    Tfrm_zform::FormClose(event);
    // As in the destructor, AfterScroll is cleared before Close so that closing does not load
    // detail rows.
    if (m_master) {
        m_master->AfterScroll = nullptr;
        m_master->Close();
    }
    if (m_detail)
        m_detail->Close();
}

void run_generic_list(Tfrm_zlstcomp &LstComp)
{
    std::unique_ptr<Tfrm_zlst> list;
    {
        // The busy cursor covers construction, which loads the parameters and opens the master
        // rows; the form is deleted after its modal run.
        BusyCursor busy;
        list = std::make_unique<Tfrm_zlst>(LstComp);
    }
    list->exec();
}

#include "moc_zlst.cpp"
