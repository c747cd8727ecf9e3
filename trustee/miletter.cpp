/*
 * The missing-income letter screen keeps two in-memory tables, m_due and m_list, each shown in the
 * grid of its own tab. FormCreate must call createTables before any load, because the tables have
 * no fields until then. "Get Data" copies the cases due from dm_master1->cds_query into m_due with
 * every row ticked. "Update" and "LETTER" both pass m_due to record_mi_letters, with the flag "N"
 * or a fresh batch key, and LETTER then drives a Tfrm_letter_mi report for that batch. "Query"
 * fills m_list with recorded letters, which the List page can redate one at a time, delete when
 * ticked, or write to a workbook when ticked; both loads gather unreadable case numbers in
 * m_malformed and warn about them once, after the fill.
 */
#include "trustee/miletter.h"

#include "framework/exports.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/display_format.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/lookup_picker.h"
#include "framework/upper_case_input.h"
#include "framework/xlsx_writer.h"
#include "trustee/case_number_rules.h"
#include "trustee/letter_mi.h"
#include "trustee/letter_mi_inputs.h"
#include "trustee/letter_mi_rules.h"
#include "trustee/english_boxes.h"

#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The columns the two grids show, under their titles, from the opening on (not only after a load).
void show_due_columns(TKWDBGrid *grid)
{
    // Titles and field specs pair up by position, six of each. "Select" heads oeditflag, the tick
    // column that Grid_MonthTableMouseDown flips, and a ":n" suffix sets that column's width.
    setup_grid_columns(grid, QStringLiteral("Case No.,Select,HCB No.,Client Eng. Name,BODate,Letter Type"),
                       QStringLiteral("oCaseNo:90,oeditflag,oCourtNo,oEngName:300,oBodate:80,oLetterType"),
                       QString());
}

// The List grid adds the Issue Date column, the one btn_SaveDateClick rewrites for the current
// row.
void show_list_columns(TKWDBGrid *grid)
{
    setup_grid_columns(
        grid, QStringLiteral("Case No.,Select,HCB No.,English Name,BO Date ,Letter Type,Issue Date"),
        QStringLiteral("oCaseNo:80,oeditflag,oCourtNo:80,oEngName:300,oBodate:80,olettertype:90,"
                       "oissuedate"),
        QString());
}

// One opener shared by every instance of the screen and set through the static setFileOpener;
// while it is empty, btn_Excel_listClick falls back to open_written_file.
Tfrm_miletter::FileOpener g_opener;

// Error text for every action that needs rows in its table: LETTER, Save Change Date, Delete and
// Excel.
const QString kGridEmpty = QStringLiteral("Grid is empty !");
const QString kProcessing = QStringLiteral("Processing.......       ");

// Lays the widgets out left to right and pushes them left with a trailing stretch. The form or box
// layout that adds the returned row takes ownership of it.
QHBoxLayout *row_of(std::initializer_list<QWidget *> widgets)
{
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

// The number and year of a case number when it can be read; a name for the warning otherwise.
void set_case_parts(TdbOClientDataset *table, const QString &caseNo, QStringList &malformed)
{
    // A readable number fills the two integer fields, and oCaseNo_No is the second sort key of
    // both loads. An unreadable one leaves both fields unset, so that row falls out of case-number
    // order.
    const TCaseNumber parsed = parse_case_number(caseNo);
    if (parsed.Valid) {
        table->FieldByName(QStringLiteral("oCaseNo_No"))->setValue(parsed.Number);
        table->FieldByName(QStringLiteral("oCaseNo_Year"))->setValue(parsed.Year);
    } else if (!malformed.contains(caseNo)) {
        malformed << caseNo;
    }
}

// Silent when every case number parsed; otherwise one warning after the load lists the bad
// numbers, separated by commas.
void warn_malformed(const QStringList &malformed)
{
    if (!malformed.isEmpty())
        show_message_kind(QStringLiteral("Case No. is Error: ") + malformed.join(QStringLiteral(", "))
                              + QStringLiteral("\nThese cases are listed without their case number order."),
                          mkWarning);
}

// The keys of the ticked rows, read before any row is touched.
QStringList ticked_keys(TdbOClientDataset *table)
{
    QStringList keys;
    // RecNo counts from 1, and the walk leaves the current record on the last row.
    for (int row = 1; row <= table->RecordCount(); ++row) {
        table->setRecNo(row);
        if (table->FieldByName(QStringLiteral("oeditflag"))->asBoolean())
            keys << table->FieldByName(QStringLiteral("okeyno"))->asString();
    }
    return keys;
}

int ticked_count(TdbOClientDataset *table)
{
    int n = 0;
    // Walks every row the same way as ticked_keys and also leaves the current record on the last
    // row.
    for (int row = 1; row <= table->RecordCount(); ++row) {
        table->setRecNo(row);
        if (table->FieldByName(QStringLiteral("oeditflag"))->asBoolean())
            ++n;
    }
    return n;
}

} // namespace

// Replaces the opener for all instances at once; an empty function brings back the default of
// open_written_file.
void Tfrm_miletter::setFileOpener(FileOpener opener)
{
    g_opener = std::move(opener);
}

Tfrm_miletter::Tfrm_miletter(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    speak_english_in_boxes(this);
    setWindowTitle(QStringLiteral("Missing Income"));
    // Both tables are children of the form. Their fields are defined only later, in createTables,
    // so nothing may fill them before FormCreate runs.
    m_due = new TdbOClientDataset(this);
    m_due->setObjectName(QStringLiteral("kbmMonthTable"));
    m_list = new TdbOClientDataset(this);
    m_list->setObjectName(QStringLiteral("kbmMonthQuery"));

    // The two tabs live on this body widget, which setClientBody installs once both pages are
    // built.
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    tab_CashBook = new QTabWidget(body);
    tab_CashBook->setObjectName(QStringLiteral("tab_CashBook"));
    layout->addWidget(tab_CashBook);

    // the letters due
    auto *due = new QWidget(tab_CashBook);
    auto *dueLayout = new QVBoxLayout(due);
    auto *dueForm = new QFormLayout;
    // Case and HCB number edits go through upper_case_input, so the loaders receive upper-case
    // filter text.
    EditFromCaseNo = upper_case_input(mi_edit(due, "EditFromCaseNo", 15));
    btn_FromCaseNo =
        mi_button(due, "btn_FromCaseNo", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    EditToCaseNo = upper_case_input(mi_edit(due, "EditToCaseNo", 15));
    btn_ToCaseNo = mi_button(due, "btn_ToCaseNo", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    dueForm->addRow(QStringLiteral("Case No."),
                    row_of({EditFromCaseNo, btn_FromCaseNo, new QLabel(QStringLiteral("to"), due),
                            EditToCaseNo, btn_ToCaseNo}));
    EditHCBNo = upper_case_input(mi_edit(due, "EditHCBNo", 15));
    btn_HCBNo = mi_button(due, "btn_HCBNo", QStringLiteral("..."), QStringLiteral("HCB No. Search"));
    dueForm->addRow(QStringLiteral("HCB No."), row_of({EditHCBNo, btn_HCBNo}));
    BoFromDate = mi_date_edit(due, "BoFromDate");
    BoToDate = mi_date_edit(due, "BoToDate");
    dueForm->addRow(QStringLiteral("BO Date"),
                    row_of({BoFromDate, new QLabel(QStringLiteral("to"), due), BoToDate}));
    DueDate = mi_date_edit(due, "DueDate");
    LetterDate = mi_date_edit(due, "LetterDate");
    dueForm->addRow(QStringLiteral("Due Date"),
                    row_of({DueDate, new QLabel(QStringLiteral("Letter Date"), due), LetterDate}));
    EditReplyTo = mi_edit(due, "EditReplyTo", 50);
    dueForm->addRow(QStringLiteral("Reply to:"), EditReplyTo);
    EditFloorTel = mi_edit(due, "EditFloorTel", 50);
    EditFloorFax = mi_edit(due, "EditFloorFax", 50);
    dueForm->addRow(QStringLiteral("Floor Tel :"),
                    row_of({EditFloorTel, new QLabel(QStringLiteral("Floor Fax :"), due), EditFloorFax}));
    dueLayout->addLayout(dueForm);
    btn_GetData = mi_button(due, "btn_GetData", QStringLiteral("Get Data"));
    btn_SaveMonTable = mi_button(due, "btn_SaveMonTable", QStringLiteral("Update"),
                                 QStringLiteral("Update 6 Months Review  Record"));
    btnSelectAllMonTable =
        mi_button(due, "btnSelectAllMonTable", QStringLiteral("S all"), QStringLiteral("Select All records"));
    btnUnSelectAllMonTable = mi_button(due, "btnUnSelectAllMonTable", QStringLiteral("U all"),
                                       QStringLiteral("Unselect All records"));
    btn_LETTER_MI = mi_button(due, "btn_LETTER_MI", QStringLiteral("LETTER"));
    // Hidden until LETTER or Excel runs. Each of them shows it and hides it again through a scope
    // guard on every exit.
    lbl_Processing = new QLabel(kProcessing, due);
    lbl_Processing->setObjectName(QStringLiteral("lbl_Processing"));
    lbl_Processing->hide();
    dueLayout->addLayout(row_of({btn_GetData, btn_SaveMonTable, btnSelectAllMonTable, btnUnSelectAllMonTable,
                                 btn_LETTER_MI, lbl_Processing}));
    Grid_MonthTable = new TKWDBGrid(due);
    Grid_MonthTable->setObjectName(QStringLiteral("Grid_MonthTable"));
    dueLayout->addWidget(Grid_MonthTable, 1);
    tab_CashBook->addTab(due, QStringLiteral("Letter missing income"));

    // the letters recorded
    auto *list = new QWidget(tab_CashBook);
    auto *listLayout = new QVBoxLayout(list);
    auto *listForm = new QFormLayout;
    EditFromCaseNo2 = upper_case_input(mi_edit(list, "EditFromCaseNo2", 15));
    btn_FromCaseNo2 =
        mi_button(list, "btn_FromCaseNo2", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    EditToCaseNo2 = upper_case_input(mi_edit(list, "EditToCaseNo2", 15));
    btn_ToCaseNo2 =
        mi_button(list, "btn_ToCaseNo2", QStringLiteral("..."), QStringLiteral("Case No. Search"));
    listForm->addRow(QStringLiteral("Case No."),
                     row_of({EditFromCaseNo2, btn_FromCaseNo2, new QLabel(QStringLiteral("to"), list),
                             EditToCaseNo2, btn_ToCaseNo2}));
    EditHCBNo2 = upper_case_input(mi_edit(list, "EditHCBNo2", 15));
    btn_HCBNo2 = mi_button(list, "btn_HCBNo2", QStringLiteral("..."), QStringLiteral("HCB No. Search"));
    listForm->addRow(QStringLiteral("HCB No."), row_of({EditHCBNo2, btn_HCBNo2}));
    IssueFromDate = mi_date_edit(list, "IssueFromDate");
    IssueToDate = mi_date_edit(list, "IssueToDate");
    listForm->addRow(QStringLiteral("Issue Date"),
                     row_of({IssueFromDate, new QLabel(QStringLiteral("to"), list), IssueToDate}));
    listLayout->addLayout(listForm);
    btn_Query = mi_button(list, "btn_Query", QStringLiteral("Query"));
    btnSelAllMonthQuery =
        mi_button(list, "btnSelAllMonthQuery", QStringLiteral("S all"), QStringLiteral("Select All records"));
    btnUnSelAllMonthQuery = mi_button(list, "btnUnSelAllMonthQuery", QStringLiteral("U all"),
                                      QStringLiteral("Unselect All records"));
    IssuedDate = mi_date_edit(list, "IssuedDate");
    btn_SaveDate = mi_button(list, "btn_SaveDate", QStringLiteral("Save Change Date"));
    btn_DelSelRecord = mi_button(list, "btn_DelSelRecord", QStringLiteral("Delete Select Records"));
    btn_Excel_list = mi_button(list, "btn_Excel_list", QStringLiteral("Excel"));
    listLayout->addLayout(row_of({btn_Query, btnSelAllMonthQuery, btnUnSelAllMonthQuery,
                                  new QLabel(QStringLiteral("Issued Date"), list), IssuedDate, btn_SaveDate,
                                  btn_DelSelRecord, btn_Excel_list}));
    Grid_MonthQuery = new TKWDBGrid(list);
    Grid_MonthQuery->setObjectName(QStringLiteral("Grid_MonthQuery"));
    listLayout->addWidget(Grid_MonthQuery, 1);
    tab_CashBook->addTab(list, QStringLiteral("List"));
    setClientBody(body);

    // Select-all, Update and Excel stay disabled until a load fills their table. LETTER, Save
    // Change Date and Delete stay enabled and check for an empty table themselves.
    for (QToolButton *b : {btnSelectAllMonTable, btnUnSelectAllMonTable, btn_SaveMonTable,
                           btnSelAllMonthQuery, btnUnSelAllMonthQuery, btn_Excel_list})
        b->setEnabled(false);

    connect(btn_GetData, &QToolButton::clicked, this, guarded(this, [this] { btn_GetDataClick(); }));
    connect(btn_SaveMonTable, &QToolButton::clicked, this,
            guarded(this, [this] { btn_SaveMonTableClick(); }));
    connect(btnSelectAllMonTable, &QToolButton::clicked, this,
            guarded(this, [this] { selectAll(m_due, true); }));
    connect(btnUnSelectAllMonTable, &QToolButton::clicked, this,
            guarded(this, [this] { selectAll(m_due, false); }));
    connect(btn_LETTER_MI, &QToolButton::clicked, this, guarded(this, [this] { btn_LETTER_MIClick(); }));
    connect(btn_Query, &QToolButton::clicked, this, guarded(this, [this] { btn_QueryClick(); }));
    connect(btnSelAllMonthQuery, &QToolButton::clicked, this,
            guarded(this, [this] { selectAll(m_list, true); }));
    connect(btnUnSelAllMonthQuery, &QToolButton::clicked, this,
            guarded(this, [this] { selectAll(m_list, false); }));
    connect(btn_SaveDate, &QToolButton::clicked, this, guarded(this, [this] { btn_SaveDateClick(); }));
    connect(btn_DelSelRecord, &QToolButton::clicked, this,
            guarded(this, [this] { btn_DelSelRecordClick(); }));
    connect(btn_Excel_list, &QToolButton::clicked, this, guarded(this, [this] { btn_Excel_listClick(); }));
    // Both grids share one handler, which receives the clicked grid so that it can find that
    // grid's table and field.
    for (TKWDBGrid *grid : {Grid_MonthTable, Grid_MonthQuery})
        connect(grid, &TKWDBGrid::clicked, this, guarded(this, [this, grid](const QModelIndex &index) {
                    Grid_MonthTableMouseDown(grid, index);
                }));
    // The From and To buttons call the same picker; the edit passed in decides which box receives
    // the chosen case number.
    connect(btn_FromCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditFromCaseNo); }));
    connect(btn_ToCaseNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditToCaseNo); }));
    connect(btn_HCBNo, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromHCBNoBtnClick(EditHCBNo); }));
    connect(btn_FromCaseNo2, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditFromCaseNo2); }));
    connect(btn_ToCaseNo2, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromCaseNoBtnClick(EditToCaseNo2); }));
    connect(btn_HCBNo2, &QToolButton::clicked, this,
            guarded(this, [this] { EditFromHCBNoBtnClick(EditHCBNo2); }));
    // Enter in a range edit loads the page it stands on
    for (QLineEdit *edit : {EditFromCaseNo, EditToCaseNo, EditHCBNo})
        connect(edit, &QLineEdit::returnPressed, this, guarded(this, [this] { btn_GetDataClick(); }));
    for (QLineEdit *edit : {EditFromCaseNo2, EditToCaseNo2, EditHCBNo2})
        connect(edit, &QLineEdit::returnPressed, this, guarded(this, [this] { btn_QueryClick(); }));
    // Switching tabs puts the focus on the first case-number edit of the page now shown.
    connect(tab_CashBook, &QTabWidget::currentChanged, this, [this] { tab_CashBookShow(); });
}

void Tfrm_miletter::FormCreate()
{
    // Base setup comes first; createTables must run before anything that touches the tables or the
    // grids' columns.
    Tfrm_zsimple::FormCreate();
    // the screen saves through its own buttons; Esc still asks the exit question
    SetEnableOKBtn(false);
    btn_exit->hide();
    createTables();
    const QDate today = QDate::currentDate();
    IssueFromDate->setDate(today);
    IssueToDate->setDate(today);
    IssuedDate->setDate(today);
    EditReplyTo->setText(Tfrm_letter_mi::DefaultReplyTo);
    EditFloorTel->setText(Tfrm_letter_mi::DefaultFloorTel);
    EditFloorFax->setText(Tfrm_letter_mi::DefaultFloorFax);
    // The BO range defaults to 1 Jan 2000 through today. The issue range, the issued date, the due
    // date and the letter date all default to today.
    BoFromDate->setDate(QDate(2000, 1, 1));
    BoToDate->setDate(today);
    DueDate->setDate(today);
    LetterDate->setDate(today);
    tab_CashBook->setCurrentIndex(0);
    // The first page is already current after the constructor, so setCurrentIndex(0) emits no
    // currentChanged; focus is therefore set by a direct call.
    tab_CashBookShow();
}

void Tfrm_miletter::createTables()
{
    // These eight fields are shared by both tables, so set_case_parts and both loaders can fill
    // either table with the same names.
    auto common = [](TdbOClientDataset *t) {
        t->AddFieldDef(QStringLiteral("oCOURTNO"), TFieldType::ftString, 15);
        t->AddFieldDef(QStringLiteral("oCaseNO"), TFieldType::ftString, 15);
        t->AddFieldDef(QStringLiteral("oCaseNo_No"), TFieldType::ftInteger);
        t->AddFieldDef(QStringLiteral("oCaseNo_Year"), TFieldType::ftInteger);
        t->AddFieldDef(QStringLiteral("oENGNAME"), TFieldType::ftString, 60);
        t->AddFieldDef(QStringLiteral("oCHINAME"), TFieldType::ftString, 40);
        t->AddFieldDef(QStringLiteral("oIDENTITYID"), TFieldType::ftString, 15);
        t->AddFieldDef(QStringLiteral("oBoDATE"), TFieldType::ftDateTime);
    };
    // Close and ClearFieldDefs come first, so each call starts from a table with no fields.
    m_due->Close();
    m_due->ClearFieldDefs();
    common(m_due);
    m_due->AddFieldDef(QStringLiteral("oeditflag"), TFieldType::ftBoolean);
    m_due->AddFieldDef(QStringLiteral("olettertype"), TFieldType::ftString, 15);
    m_due->CreateDataSet();
    // The grid is bound only after CreateDataSet, so that it sees the new fields before its
    // columns are set.
    Grid_MonthTable->setDataSet(m_due);
    show_due_columns(Grid_MonthTable);

    m_list->Close();
    m_list->ClearFieldDefs();
    // The LETTERREC key of each recorded letter; Save Change Date, Delete and the ticked-key walk
    // all find rows by it.
    m_list->AddFieldDef(QStringLiteral("okeyno"), TFieldType::ftString, 15);
    common(m_list);
    m_list->AddFieldDef(QStringLiteral("oissuedate"), TFieldType::ftDateTime);
    m_list->AddFieldDef(QStringLiteral("olettertype"), TFieldType::ftString, 15);
    m_list->AddFieldDef(QStringLiteral("oeditflag"), TFieldType::ftBoolean);
    m_list->CreateDataSet();
    Grid_MonthQuery->setDataSet(m_list);
    show_list_columns(Grid_MonthQuery);
    // Following the current row keeps IssuedDate on the issue date of the selected letter.
    connect(m_list, &TdbOClientDataset::currentRowChanged, this, [this] { listRowChanged(); });
}

void Tfrm_miletter::listRowChanged()
{
    // Skipped while Query refills the table (m_loadingList), on an empty table, or when there is
    // no current row.
    if (m_loadingList || m_list->IsEmpty() || m_list->CurrentRow() < 0)
        return;
    const QDateTime issued = m_list->FieldByName(QStringLiteral("oissuedate"))->asDateTime();
    // A letter with no valid issue date leaves IssuedDate as it was.
    if (issued.isValid())
        IssuedDate->setDate(issued.date());
}

void Tfrm_miletter::tab_CashBookShow()
{
    (tab_CashBook->currentIndex() == 0 ? EditFromCaseNo : EditFromCaseNo2)->setFocus();
}

void Tfrm_miletter::EditFromCaseNoBtnClick(QLineEdit *target)
{
    // Looks up the caseno column of JOBCASEMAS and writes the chosen value into target, the edit
    // of the button that was clicked.
    lookup_picker(QStringLiteral("Case No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("caseno"),
                  QString(), target);
}

void Tfrm_miletter::EditFromHCBNoBtnClick(QLineEdit *target)
{
    lookup_picker(QStringLiteral("HCB No. Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("courtno"),
                  QString(), target);
}

void Tfrm_miletter::btn_GetDataClick()
{
    // The list is cleared first, so the warning covers this load only.
    m_malformed.clear();
    {
        const BusyCursor busy;
        // The grid stays detached while m_due is emptied and refilled. The scope guard reattaches
        // it on every exit, including an error thrown by the load.
        Grid_MonthTable->setDataSet(nullptr);
        auto reattach = qScopeGuard([this] { Grid_MonthTable->setDataSet(m_due); });
        // load_mi_due_cases fills the shared query dataset from the six filters. Its rows are
        // copied into m_due, and the query is closed afterwards.
        TdbOClientDataset *q = dm_master1->cds_query;
        load_mi_due_cases(*q, EditFromCaseNo->text(), EditToCaseNo->text(), EditHCBNo->text(),
                          BoFromDate->date(), BoToDate->date(), DueDate->date());
        m_due->EmptyDataSet();
        // If the load leaves the query closed, q->Active() stops the loop at once and m_due stays
        // empty.
        for (q->First(); q->Active() && !q->Eof(); q->Next()) {
            m_due->Append();
            const QString caseNo = q->FieldByName(QStringLiteral("ocaseno"))->asString().trimmed();
            m_due->FieldByName(QStringLiteral("oCOURTNO"))
                ->setValue(q->FieldByName(QStringLiteral("ohcbno"))->asString().trimmed());
            m_due->FieldByName(QStringLiteral("oCaseNO"))->setValue(caseNo);
            set_case_parts(m_due, caseNo, m_malformed);
            m_due->FieldByName(QStringLiteral("oENGNAME"))
                ->setValue(q->FieldByName(QStringLiteral("oename"))->asString().trimmed());
            m_due->FieldByName(QStringLiteral("oBoDATE"))
                ->setValue(q->FieldByName(QStringLiteral("obodate"))->value());
            // Every due row starts as an MI letter and ticked, so Update or LETTER right after Get
            // Data takes every case loaded.
            m_due->FieldByName(QStringLiteral("olettertype"))->setValue(QStringLiteral("MI"));
            m_due->FieldByName(QStringLiteral("oeditflag"))->setValue(true);
            m_due->Post();
        }
        q->Close();
        // Rows sort by BO date, then by case number alone, without the year. For example, 12/2019
        // and 3/2020 on the same BO date sort as 3 before 12.
        m_due->SortBy(QStringList{QStringLiteral("oBoDATE"), QStringLiteral("oCaseNo_No")});
    }
    // Run once the inner block has ended, so the grid is attached again and the busy cursor is
    // gone before the status text and the warning.
    show_due_columns(Grid_MonthTable);
    m_due->First();
    for (QToolButton *b : {btnSelectAllMonTable, btnUnSelectAllMonTable, btn_SaveMonTable})
        b->setEnabled(true);
    SetStatusText(PanelRecordCount, QStringLiteral("Record Count=") + QString::number(m_due->RecordCount()));
    warn_malformed(m_malformed);
}

void Tfrm_miletter::selectAll(TdbOClientDataset *table, bool ticked)
{
    // A table that was never created or loaded is left alone.
    if (!table->Active())
        return;
    // The current row is remembered and restored; a RecNo of 0 or less means there was no current
    // row, and nothing is restored then.
    const int current = table->RecNo();
    for (int row = 1; row <= table->RecordCount(); ++row) {
        table->setRecNo(row);
        // Each row is edited and posted in turn, so every tick is stored before the cursor moves
        // on.
        table->Edit();
        table->FieldByName(QStringLiteral("oeditflag"))->setValue(ticked);
        table->Post();
    }
    if (current > 0)
        table->setRecNo(current);
}

void Tfrm_miletter::Grid_MonthTableMouseDown(TKWDBGrid *grid, const QModelIndex &index)
{
    const TDataField *field = grid->fieldAt(index.column());
    TdbOClientDataset *table = grid->dataSet();
    // Only clicks in the oeditflag column of a non-empty table count, with the field name compared
    // case-insensitively; every other cell click does nothing.
    if (!field || !table || field->FieldName().compare(QLatin1String("oeditflag"), Qt::CaseInsensitive) != 0
        || table->IsEmpty())
        return;
    // Flips the tick of the table's current record and posts it at once.
    table->Edit();
    TDataField *tick = table->FieldByName(QStringLiteral("oeditflag"));
    tick->setValue(!tick->asBoolean());
    table->Post();
}

bool Tfrm_miletter::record_letters(const QString &flag, int *recorded)
{
    // Returns false with nothing written when there is nothing to record.
    if (!m_due->Active() || m_due->IsEmpty())
        return false;
    // Only a plain "N" save asks for confirmation and reports its count. A batch key from LETTER
    // records silently.
    const bool asked = flag == QLatin1String("N");
    if (asked
        && show_message_kind(QStringLiteral("Save the cash book data to database now?"), mkConfirmation)
               != mrYes)
        return false;
    // record_mi_letters returns how many rows it wrote, and LetterDate's date goes with them.
    const int count = record_mi_letters(*m_due, flag, LetterDate->date());
    if (recorded)
        *recorded = count;
    // The count is formatted with thousands separators; for example, 1234 shows as "1,234 records
    // save".
    if (asked)
        show_message_kind(format_float(QStringLiteral("#,##0"), count) + QStringLiteral(" records save"),
                          mkInformation);
    return true;
}

void Tfrm_miletter::btn_SaveMonTableClick()
{
    // nothing to record is a failed save too, not a click that seems to do nothing
    if (!m_due->Active() || m_due->IsEmpty()) {
        show_message_kind(QStringLiteral("Save data failed !"), mkError);
        return;
    }
    // Declining the question returns quietly. An AppError thrown by the save becomes an error box
    // carrying its own message.
    try {
        record_letters(QStringLiteral("N"));
    } catch (const AppError &e) {
        show_message_kind(e.message() + QStringLiteral("\nSave data failed !"), mkError);
    }
}

void Tfrm_miletter::btn_LETTER_MIClick()
{
    if (!m_due->Active() || m_due->IsEmpty())
        raise_error(kGridEmpty);
    // At least one ticked case is required, since the batch covers ticked rows only.
    if (ticked_count(m_due) == 0)
        raise_error(QStringLiteral("No case is selected: tick the cases to print their letters."));
    lbl_Processing->show();
    auto hide = qScopeGuard([this] { lbl_Processing->hide(); });
    // A fresh key from next_key_no("genno") marks this batch. record_letters stores it as the flag
    // in place of "N", without asking.
    const QString batchKey = next_key_no(QStringLiteral("genno"));
    try {
        record_letters(batchKey);
    } catch (const AppError &e) {
        raise_error(e.message() + QStringLiteral("\nSave temp data the failed !"));
    }
    // The batch's rows stay in LETTERREC under its key: they record which cases the batch printed. The
    // list of recorded letters shows only rows recorded as letters ("N"), so they do not show there.
    std::unique_ptr<Tfrm_letter_mi> letter(make_form<Tfrm_letter_mi>());
    TReportParams params;
    letter->SetDefaultScreenParm(params);
    // The letter form's own case and HCB filters are cleared and its BO range widened. Mode,
    // BatchKey and LetterType then point it at this batch.
    letter->EditFromCaseNo->clear();
    letter->EditToCaseNo->clear();
    letter->EditHCBNo->clear();
    letter->BoFromDate->setDate(QDate(2000, 1, 1));
    letter->BoToDate->setDate(QDate::currentDate());
    letter->Mode = QStringLiteral("miletter");
    letter->BatchKey = batchKey;
    letter->LetterType = QStringLiteral("MI");
    // Due date, letter date and the reply and floor lines are carried over as the clerk set them
    // on this page.
    letter->DueDate->setDate(DueDate->date());
    letter->LetterDate->setDate(LetterDate->date());
    letter->EditReplyTo->setText(EditReplyTo->text());
    letter->EditFloorTel->setText(EditFloorTel->text());
    letter->EditFloorFax->setText(EditFloorFax->text());
    letter->OrderCombo->setCurrentIndex(0);
    letter->ProcessReport();
}

void Tfrm_miletter::btn_QueryClick()
{
    m_malformed.clear();
    {
        const BusyCursor busy;
        // The flag makes listRowChanged ignore the row moves of the fill; the guard clears it
        // again on every exit.
        m_loadingList = true;
        auto done = qScopeGuard([this] { m_loadingList = false; });
        TdbOClientDataset *q = dm_master1->cds_query;
        load_mi_recorded_letters(*q, EditFromCaseNo2->text(), EditToCaseNo2->text(), EditHCBNo2->text(),
                                 IssueFromDate->date(), IssueToDate->date());
        m_list->EmptyDataSet();
        for (q->First(); q->Active() && !q->Eof(); q->Next()) {
            m_list->Append();
            const QString caseNo = q->FieldByName(QStringLiteral("caseno"))->asString().trimmed();
            // The key is kept exactly as read. btn_SaveDateClick trims it when reading it back.
            m_list->FieldByName(QStringLiteral("okeyno"))
                ->setValue(q->FieldByName(QStringLiteral("keyno"))->asString());
            m_list->FieldByName(QStringLiteral("oCOURTNO"))
                ->setValue(q->FieldByName(QStringLiteral("courtno"))->asString().trimmed());
            m_list->FieldByName(QStringLiteral("oCaseNO"))->setValue(caseNo);
            set_case_parts(m_list, caseNo, m_malformed);
            m_list->FieldByName(QStringLiteral("oENGNAME"))
                ->setValue(q->FieldByName(QStringLiteral("clientname"))->asString().trimmed());
            // the BO date is the case's own, as the letters due show it
            m_list->FieldByName(QStringLiteral("oBoDATE"))
                ->setValue(q->FieldByName(QStringLiteral("bookdate"))->value());
            m_list->FieldByName(QStringLiteral("oissuedate"))
                ->setValue(q->FieldByName(QStringLiteral("issuedate"))->value());
            m_list->FieldByName(QStringLiteral("olettertype"))
                ->setValue(q->FieldByName(QStringLiteral("lettertype"))->asString().trimmed());
            // Recorded letters start unticked, the opposite of the due page, so Delete and Excel
            // act only on rows the clerk ticks.
            m_list->FieldByName(QStringLiteral("oeditflag"))->setValue(false);
            m_list->Post();
        }
        q->Close();
        // Same order as the due page: BO date, then case number.
        m_list->SortBy(QStringList{QStringLiteral("oBoDATE"), QStringLiteral("oCaseNo_No")});
        m_list->First();
    }
    // listRowChanged was suppressed during the fill, so the first row's issue date is copied into
    // IssuedDate here instead.
    if (!m_list->IsEmpty()) {
        const QDateTime issued = m_list->FieldByName(QStringLiteral("oissuedate"))->asDateTime();
        if (issued.isValid())
            IssuedDate->setDate(issued.date());
    }
    show_list_columns(Grid_MonthQuery);
    for (QToolButton *b : {btnSelAllMonthQuery, btnUnSelAllMonthQuery, btn_Excel_list})
        b->setEnabled(true);
    SetStatusText(PanelRecordCount, QStringLiteral("Record Count=") + QString::number(m_list->RecordCount()));
    warn_malformed(m_malformed);
}

void Tfrm_miletter::btn_SaveDateClick()
{
    // A row without a key cannot be found in LETTERREC, so it is treated like an empty grid.
    if (!m_list->Active() || m_list->IsEmpty()
        || m_list->FieldByName(QStringLiteral("okeyno"))->asString().trimmed().isEmpty())
        raise_error(kGridEmpty);
    if (ask_yes_cancel(QStringLiteral("Are you sure change date to current record?"), false) != mrYes)
        return;
    // Only the current row is redated.
    const QString key = m_list->FieldByName(QStringLiteral("okeyno"))->asString().trimmed();
    // a letter another workstation deleted meanwhile took no new date: say so instead of showing one
    if (!redate_mi_letter(key, IssuedDate->date()))
        raise_error(row_changed_message_english());
    // The table row changes only after redate_mi_letter reports that the database took the new
    // date.
    m_list->Edit();
    // Stored as midnight of the chosen date.
    m_list->FieldByName(QStringLiteral("oissuedate"))->setValue(QDateTime(IssuedDate->date(), QTime(0, 0)));
    m_list->Post();
}

void Tfrm_miletter::btn_DelSelRecordClick()
{
    if (!m_list->Active() || m_list->IsEmpty())
        raise_error(kGridEmpty);
    if (ask_yes_cancel(QStringLiteral("Are you sure delete the select records ?"), true) != mrYes)
        return;
    // Keys are gathered before anything is deleted. delete_mi_letters removes them from the
    // database, then each row is located by its key and removed from the table, and a key no
    // longer present is skipped.
    const QStringList keys = ticked_keys(m_list);
    delete_mi_letters(keys);
    for (const QString &key : keys)
        if (m_list->Locate(QStringLiteral("okeyno"), key))
            m_list->Delete();
    // The record count in the status bar follows the deletions.
    SetStatusText(PanelRecordCount, QStringLiteral("Record Count=") + QString::number(m_list->RecordCount()));
}

void Tfrm_miletter::btn_Excel_listClick()
{
    if (!m_list->Active() || m_list->IsEmpty())
        raise_error(kGridEmpty);
    // The workbook holds the ticked letters only: with none ticked it would be headings alone.
    if (ticked_count(m_list) == 0)
        raise_error(QStringLiteral("No letter is selected: tick the letters to write them to the workbook."));
    const BusyCursor busy;
    lbl_Processing->show();
    auto hide = qScopeGuard([this] { lbl_Processing->hide(); });
    // The report temp path when it is set; the system temp folder when it is blank.
    const QString folder =
        rvglobal1().RptTempPath().trimmed().isEmpty() ? QDir::tempPath() : rvglobal1().RptTempPath();
    // Every export uses the same file name, miletter.xlsx, in that folder.
    const QString fileName = QDir(folder).filePath(QStringLiteral("miletter.xlsx"));
    // The current row is saved before mi_sheet_rows reads the table and restored afterwards, when
    // there was one.
    const int current = m_list->RecNo();
    const QList<QVariantList> rows = mi_sheet_rows(*m_list);
    if (current > 0)
        m_list->setRecNo(current);
    write_xlsx_sheet(fileName, QStringLiteral("Sheet1"), mi_sheet_headings(), rows);
    // Kept for LastWorkbook.
    m_workbook = fileName;
    // A set opener takes precedence; otherwise the file goes to open_written_file with "E".
    if (g_opener) {
        g_opener(fileName);
    } else {
        open_written_file(fileName, QStringLiteral("E")); // the trustee screens speak English
    }
}

#include "moc_miletter.cpp"
