/*
 * A header-with-lines record-edit form: the header comes from Tfrm_zdtlmas and the lines sit in a
 * two-page tab. One page is a grid list with New/Edit/Delete/View; the other is a line screen with
 * Accept/Reject whose editors addLineEdit binds to DetailDataSet. RunLineCommand opens a line and
 * switches to the line screen, or deletes at once. btn_detailokClick posts the line after its
 * checks and btn_detailcancelClick cancels it; both return to the list. The page shown is the
 * open-line state that DetailLineOpen reports to the host. SEQNO is renumbered before a line is
 * appended and before the header posts its lines, and a status of P or X refuses edit, delete and
 * cancel.
 */
#include "framework/zdtlhdr.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/xml_parameters.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwdbgrid.h"
#include "framework/list_parameters_rules.h"
#include "framework/widget_helpers.h"
#include "framework/record_edit_rules.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The lines' number field. Lines without it get no numbering, no next number and no duplicate
// check.
const QString kSeqNo = QStringLiteral("SEQNO");

QToolButton *line_button(QWidget *parent, QLayout *layout, const char *name, const QString &text,
                         const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    layout->addWidget(b);
    return b;
}

} // namespace

// The tab widget takes no focus, so Tab never stops on it. Accept and Reject stay disabled until a
// line is opened. m_lineForm receives the rows addLineEdit adds.
Tfrm_zdtlhdr::Tfrm_zdtlhdr(QWidget *parent)
    : Tfrm_zdtlmas(parent)
{
    setWindowTitle(QStringLiteral("Transaction Entry"));
    DetailPageControl = new QTabWidget(this);
    DetailPageControl->setObjectName(QStringLiteral("DetailPageControl"));
    DetailPageControl->setFocusPolicy(Qt::NoFocus);
    // only the commands switch pages, never a click on a tab
    DetailPageControl->tabBar()->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(DetailPageControl);

    page_detaillist = new QWidget;
    page_detaillist->setObjectName(QStringLiteral("page_detaillist"));
    auto *list = new QHBoxLayout(page_detaillist);
    auto *buttons = new QVBoxLayout;
    btn_detailnew = line_button(page_detaillist, buttons, "btn_detailnew", QStringLiteral("New"),
                                QStringLiteral("F2 - New Record"));
    btn_detailedit = line_button(page_detaillist, buttons, "btn_detailedit", QStringLiteral("Edit"),
                                 QStringLiteral("F3 - Edit Record"));
    btn_detaildel = line_button(page_detaillist, buttons, "btn_detaildel", QStringLiteral("Delete"),
                                QStringLiteral("F4 - Delete Record"));
    btn_detailview = line_button(page_detaillist, buttons, "btn_detailview", QStringLiteral("View"),
                                 QStringLiteral("F5 - View Record"));
    buttons->addStretch(1);
    list->addLayout(buttons);
    grid_detail2 = new TKWDBGrid(page_detaillist);
    grid_detail2->setObjectName(QStringLiteral("grid_detail2"));
    grid_detail2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_detail2->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->addWidget(grid_detail2, 1);
    DetailPageControl->addTab(page_detaillist, QStringLiteral("Detail List"));

    page_detailscreen = new QWidget;
    page_detailscreen->setObjectName(QStringLiteral("page_detailscreen"));
    auto *screen = new QVBoxLayout(page_detailscreen);
    auto *accept = new QHBoxLayout;
    btn_detailok = line_button(page_detailscreen, accept, "btn_detailok", QStringLiteral("Accept"),
                               QStringLiteral("Accept"));
    btn_detailcancel = line_button(page_detailscreen, accept, "btn_detailcancel", QStringLiteral("Reject"),
                                   QStringLiteral("Reject"));
    btn_detailok->setEnabled(false);
    btn_detailcancel->setEnabled(false);
    accept->addStretch(1);
    screen->addLayout(accept);
    m_lineForm = new QFormLayout;
    screen->addLayout(m_lineForm);
    screen->addStretch(1);
    DetailPageControl->addTab(page_detailscreen, QStringLiteral("Detail Screen"));

    connect(btn_detailnew, &QToolButton::clicked, this, guarded(this, [this] { RunLineCommand(doInsert); }));
    connect(btn_detailedit, &QToolButton::clicked, this, guarded(this, [this] { RunLineCommand(doEdit); }));
    connect(btn_detaildel, &QToolButton::clicked, this, guarded(this, [this] { RunLineCommand(doDel); }));
    connect(btn_detailview, &QToolButton::clicked, this, guarded(this, [this] { RunLineCommand(doView); }));
    connect(btn_detailok, &QToolButton::clicked, this, guarded(this, [this] { btn_detailokClick(); }));
    connect(btn_detailcancel, &QToolButton::clicked, this,
            guarded(this, [this] { btn_detailcancelClick(); }));
}

// The editor binds to whatever DetailDataSet returns at the time of the call. It sits on the line
// screen with the caption to its left, and options pass straight to bindControl.
QLineEdit *Tfrm_zdtlhdr::addLineEdit(const QString &fieldName, const QString &caption, int options)
{
    auto *edit = new QLineEdit(page_detailscreen);
    bindControl(edit, fieldName, DetailDataSet(), options);
    m_lineForm->addRow(caption, edit);
    return edit;
}

// Any page other than the list counts as an open line, a viewed line included.
bool Tfrm_zdtlhdr::DetailLineOpen() const
{
    return DetailPageControl->currentWidget() != page_detaillist;
}

void Tfrm_zdtlhdr::showList()
{
    DetailPageControl->setCurrentWidget(page_detaillist);
}

void Tfrm_zdtlhdr::showLine()
{
    DetailPageControl->setCurrentWidget(page_detailscreen);
}

// The detail order and columns come from the program's XML parameters when present, otherwise from
// the stored list parameters of ListProgramID. With neither, all three stay empty. DetailSortField
// takes the same order, so renumbering sorts the lines as the grid shows them.
void Tfrm_zdtlhdr::Prepare_screen()
{
    Tfrm_zdtlmas::Prepare_screen();
    showList();
    TdbOClientDataset *lines = DetailDataSet();
    if (lines)
        lines->setReadOnly(DtlStatus == doView);
    QString orderBy, gridCol, viewCol;
    const QString xml = rvglobal1().PgmParameter();
    if (!xml.isEmpty()) {
        read_xml_attributes(xml, ListProgramID,
                            {QStringLiteral("DETAILORDERBY"), QStringLiteral("DETAILGRIDCOL"),
                             QStringLiteral("DETAILVIEWCOL")},
                            {&orderBy, &gridCol, &viewCol});
    } else if (!ListProgramID.isEmpty()) {
        const ListParameters p =
            load_list_parameters(zdm_master->client_connection, zdm_master->cds_query1, ListProgramID);
        orderBy = p.value(QStringLiteral("DETAILORDERBY"));
        gridCol = p.value(QStringLiteral("DETAILGRIDCOL"));
        viewCol = p.value(QStringLiteral("DETAILVIEWCOL"));
    }
    grid_detail2->setDataSet(lines);
    setup_grid_columns(grid_detail2, gridCol, viewCol, orderBy);
    DetailSortField = orderBy;
    setup_fun_btn();
    LinesDeleted = false;
}

// New needs only an active dataset; Edit and Delete also need at least one row and no view mode;
// View needs only rows. Example: an empty active dataset while editing the header enables New
// alone.
void Tfrm_zdtlhdr::setup_fun_btn()
{
    TdbOClientDataset *lines = DetailDataSet();
    const bool any = lines && lines->Active() && lines->RecordCount() > 0;
    const bool view = DtlStatus == doView;
    btn_detailnew->setEnabled(!view && lines && lines->Active());
    btn_detailedit->setEnabled(any && !view);
    btn_detaildel->setEnabled(any && !view);
    btn_detailview->setEnabled(any);
}

void Tfrm_zdtlhdr::setLinesReadOnly(bool readOnly)
{
    TdbOClientDataset *lines = DetailDataSet();
    if (!lines)
        return;
    lines->setReadOnly(readOnly);
    // the line's controls show the dataset's state at once, not only when the next row is shown
    const QList<QWidget *> controls = page_detailscreen->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (TFieldLink *link = field_link_of(control))
            link->refresh();
    }
}

// Accept needs an open line that is not a view; Reject needs only an open line. Editors follow
// their fields' state only for insert, edit and view.
void Tfrm_zdtlhdr::updateLineButtons()
{
    const bool line = DetailLineOpen();
    TdbOClientDataset *lines = DetailDataSet();
    if (line && (LineCommand == doInsert || LineCommand == doEdit || LineCommand == doView))
        enable_controls_by_fields(page_detailscreen, lines);
    btn_detailok->setEnabled(line && LineCommand != doView);
    btn_detailcancel->setEnabled(line);
}

// Ignored while a line is open or the lines dataset is inactive. Read-only is set before the
// command runs, so a viewed line, or any line in a viewed header, cannot enter edit state.
void Tfrm_zdtlhdr::RunLineCommand(Tdostatus LineCmd)
{
    if (DetailLineOpen())
        return;
    TdbOClientDataset *lines = DetailDataSet();
    if (!lines || !lines->Active())
        return;
    LineCommand = LineCmd;
    // a line opened for viewing cannot be changed, whatever the host's command
    setLinesReadOnly(LineCmd == doView || DtlStatus == doView);
    switch (LineCmd) {
    // Each command first rechecks its button, so F2–F4 obey the same enabling as clicks.
    case doInsert: {
        if (!btn_detailnew->isEnabled() || !Valid_dolineinsert())
            return;
        // OldSeqNo 0 marks a new line for the duplicate check on Accept. Renumbering first closes
        // gaps (when RenumberLines is on), and the new line takes one above the largest number
        // found. Example: lines numbered 1, 2, 5 become 1, 2, 3, so the next is 4.
        OldSeqNo = 0;
        RenumberDetailLines();
        const double next = largest_line_number(lineNumbers()) + 1;
        showLine();
        // The append happens after the page switch, so the line screen shows the new row. A number
        // already present after the append is kept.
        lines->Append();
        // a new line belongs to this header and comes after the others
        if (!LinkFieldName.isEmpty())
            lines->FieldByName(LinkFieldName)->setValue(MasterDataSet()->FieldByName(LinkFieldName)->value());
        if (TDataField *seq = lines->FindField(kSeqNo); seq && seq->isNull())
            seq->setAsFloat(next);
        break;
    }
    case doEdit:
        if (!btn_detailedit->isEnabled() || !Valid_dolineedit())
            return;
        // The line's number before editing, handed to the duplicate check so the line can be
        // compared with its own old number.
        if (const TDataField *seq = lines->FindField(kSeqNo))
            OldSeqNo = seq->asFloat();
        showLine();
        lines->Edit();
        break;
    case doDel:
        if (!btn_detaildel->isEnabled() || !Valid_dolinedel())
            return;
        // A delete needs no line screen and asks nothing here. LinesDeleted records it for the
        // header's save, and only the list buttons need refreshing.
        lines->Delete();
        LinesDeleted = true;
        setup_fun_btn();
        return;
    case doView:
        if (!btn_detailview->isEnabled())
            return;
        showLine();
        break;
    default:
        return;
    }
    // Buttons first, then Prepare_detailscreen puts the focus on the screen's first control for
    // insert or edit.
    updateLineButtons();
    Prepare_detailscreen();
}

// A view, or a command with no focus control set, leaves the focus where it is.
void Tfrm_zdtlhdr::Prepare_detailscreen()
{
    if (LineCommand == doInsert && LineInsertFocusControl)
        focus_control(LineInsertFocusControl);
    else if (LineCommand == doEdit && LineEditFocusControl)
        focus_control(LineEditFocusControl);
}

// The raw SEQNO values in row order. The list is empty when the dataset is inactive or has no
// SEQNO.
QList<QVariant> Tfrm_zdtlhdr::lineNumbers() const
{
    QList<QVariant> numbers;
    TdbOClientDataset *lines = DetailDataSet();
    const TDataField *seq = lines && lines->Active() ? lines->FindField(kSeqNo) : nullptr;
    if (!seq)
        return numbers;
    for (int row = 0; row < lines->RowCount(); ++row)
        numbers << lines->FieldValue(row, seq->Index());
    return numbers;
}

// Asks whether the current row's SEQNO is already held by another row, given the line's old
// number. Without SEQNO there is never a duplicate.
bool Tfrm_zdtlhdr::Check_DetailLineDuplicate(double oldSeqNo)
{
    TdbOClientDataset *lines = DetailDataSet();
    const TDataField *seq = lines && lines->Active() ? lines->FindField(kSeqNo) : nullptr;
    if (!seq)
        return false;
    return line_number_taken(lineNumbers(), lines->CurrentRow(), oldSeqNo, seq->asFloat());
}

// The enabled check makes a Ctrl+Enter on a viewed line do nothing. The focused editor's pending
// text is written first, because the post would miss it. A refusal from Check_DetailBeforepost or
// the duplicate check raises with the line still open and in edit state.
void Tfrm_zdtlhdr::btn_detailokClick()
{
    if (!btn_detailok->isEnabled())
        return;
    if (QWidget *focused = QApplication::focusWidget()) {
        if (TFieldLink *link = field_link_of(focused))
            link->updateRecord();
    }
    TdbOClientDataset *lines = DetailDataSet();
    Check_DetailBeforepost(lines);
    if (Check_DetailLineDuplicate(OldSeqNo))
        raise_error(QStringLiteral("Duplicate Seq no., no Update!"));
    lines->Post();
    // Posting returns the lines to the header's own mode, read-only only when the header is
    // viewed.
    setLinesReadOnly(DtlStatus == doView);
    setup_fun_btn();
    showList();
    updateLineButtons();
    grid_detail2->setFocus();
}

// The question is asked only for an inserted or edited line that has changes. A No keeps the line
// open through silent_abort.
void Tfrm_zdtlhdr::btn_detailcancelClick()
{
    TdbOClientDataset *lines = DetailDataSet();
    if (LineCommand != doView && lines->State() != TDataSetState::dsBrowse) {
        if (lines->Modified()
            && show_message_kind(QStringLiteral("Cancel this Detail Line Operation Now?"), mkConfirmation)
                   != mrYes)
            silent_abort();
    }
    // the line's own changes go (a viewed line never keeps any); the other lines stay held for the
    // header's save
    lines->Cancel();
    setLinesReadOnly(DtlStatus == doView);
    setup_fun_btn();
    showList();
    updateLineButtons();
    grid_detail2->setFocus();
}

// Acts only while a line is open. Zeroing the key makes the host stop, because Tfrm_zdtl returns
// on a zero key. A Ctrl+Enter is zeroed even with Accept disabled, so it never falls through to
// the header's save.
void Tfrm_zdtlhdr::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (!DetailLineOpen())
        return;
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        key = 0;
        btn_detailcancelClick();
    } else if (enter && (shift & Qt::ControlModifier)) {
        key = 0;
        if (btn_detailok->isEnabled())
            btn_detailokClick();
    }
}

// An open line is cancelled before the header's own cancel runs.
void Tfrm_zdtlhdr::DtlCancel()
{
    if (DetailLineOpen() && DetailDataSet())
        DetailDataSet()->Cancel();
    Tfrm_zdtlmas::DtlCancel();
}

// Renumbering runs after the base checks, so the lines go out sorted and numbered 1..n.
void Tfrm_zdtlhdr::DtlBeforePost()
{
    Tfrm_zdtlmas::DtlBeforePost();
    RenumberDetailLines();
}

// The status is trimmed and upper-cased, so " x" counts as cancelled. Example: deleting a record
// with status "P" raises "Transaction is Posted, NO Erase!". The Valid_ overrides call the base
// first, so its result is returned only when this check does not raise.
void Tfrm_zdtlhdr::refuseByStatus(const QString &operation)
{
    const QString status = masterText(QStringLiteral("STATUS")).trimmed().toUpper();
    if (status == QLatin1String("P"))
        raise_error(QStringLiteral("Transaction is Posted, NO ") + operation + QStringLiteral("!"));
    if (status == QLatin1String("X"))
        raise_error(QStringLiteral("Transaction is Cancelled, NO ") + operation + QStringLiteral("!"));
}

bool Tfrm_zdtlhdr::Valid_doedit()
{
    const bool ok = Tfrm_zdtlmas::Valid_doedit();
    refuseByStatus(QStringLiteral("Edit"));
    return ok;
}

bool Tfrm_zdtlhdr::Valid_dodel()
{
    const bool ok = Tfrm_zdtlmas::Valid_dodel();
    refuseByStatus(QStringLiteral("Erase"));
    return ok;
}

bool Tfrm_zdtlhdr::Valid_dochgstatus()
{
    const bool ok = Tfrm_zdtlmas::Valid_dochgstatus();
    refuseByStatus(QStringLiteral("Cancel"));
    return ok;
}

// Sorting happens whenever the sort field exists; numbering stops when RenumberLines is off, SEQNO
// is absent or there are no lines. Example: numbers 1, 2, 3 are left alone, while 1, 3, 4 become
// 1, 2, 3. A non-number after the first row also counts as a gap and is renumbered.
void Tfrm_zdtlhdr::RenumberDetailLines()
{
    TdbOClientDataset *lines = DetailDataSet();
    if (!lines || !lines->Active())
        return;
    lines->CheckBrowseMode();
    if (!DetailSortField.isEmpty() && lines->FindField(DetailSortField))
        lines->SortBy(DetailSortField);
    const TDataField *seqField = lines->FindField(kSeqNo);
    if (!RenumberLines || !seqField || lines->IsEmpty())
        return;
    const QList<QVariant> numbers = lineNumbers();
    bool consecutive = true;
    for (int i = 0; i < numbers.size(); ++i) {
        bool ok = false;
        const double n = numbers.at(i).toString().toDouble(&ok);
        if (i == 0 && !ok)
            return; // a first line without a number: nothing to renumber by
        consecutive = consecutive && ok && std::abs(n - (i + 1)) < 1e-9;
    }
    if (consecutive)
        return;

    BusyCursor busy;
    grid_detail2->setUpdatesEnabled(false);
    // BeforePost is detached so the rewrite does not run the lines' post handler on each row. The
    // guard restores it, moves to the first row and re-enables the grid, even when a Post raises.
    const auto beforePost = lines->BeforePost;
    lines->BeforePost = nullptr;
    auto restore = qScopeGuard([this, lines, beforePost] {
        lines->BeforePost = beforePost;
        lines->First();
        grid_detail2->setUpdatesEnabled(true);
    });
    // first above the largest number, then 1, 2, 3...: no number is held twice at any moment
    const QList<double> interim = interim_line_numbers(numbers);
    // Both passes visit rows from last to first through the 1-based setRecNo.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = int(numbers.size()) - 1; i >= 0; --i) {
            lines->setRecNo(i + 1);
            lines->Edit();
            lines->FieldByName(kSeqNo)->setAsFloat(pass == 0 ? interim.at(i) : double(i + 1));
            lines->Post();
        }
    }
}

#include "moc_zdtlhdr.cpp"
