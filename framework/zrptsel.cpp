/*
 * Builds the Report Explorer window, which has two tabs. The Report tab hosts one report form at a
 * time: LoadReport creates it by program ID inside rptform, and Process hands it the chosen output
 * device, printer and company-name setting before running it. The Output Job tab lists stored
 * report jobs from ds_master, filtered by owner, date and print status. Its buttons and keys F1 to
 * F8 view, print, delete, purge, copy, open or mail the archived report files. Commands run
 * through run_guarded, and changes to a job row go through change_job_row, which reloads the list
 * when the row is gone. Every instance shares the dialog hooks set by setDialogs.
 */
#include "framework/zrptsel.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/kw_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/dm/zdm_master.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/mail.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "dataaccess/routines/small_helpers.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/error_guard.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "framework/message_box_qt.h"
#include "framework/report_output.h"
#include "framework/ui_language.h"
#include "framework/report_job_rules.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One file-scope set of hooks serves every explorer; any hook left empty falls back to the Qt
// dialog below.
Tfrm_zrptsel::Dialogs g_dialogs;

// The job-date list is rebuilt each time it drops down.
class JobDateCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    // The date list is rebuilt before each drop-down; run_guarded keeps an error in that rebuild
    // from escaping showPopup, and the popup still opens.
    void showPopup() override
    {
        if (beforePopup)
            run_guarded(beforePopup);
        QComboBox::showPopup();
    }
};

// The centre's own questions belong to the centre: they open over it and stay above it.
int ask_print_jobs(QWidget *centre, const QString &question)
{
    // A hook's int answer is returned unchecked, so it must be one of jpYes, jpAll or jpAbort.
    if (g_dialogs.askPrintJobs)
        return g_dialogs.askPrintJobs(question);
    // The box starts with no buttons and gets Yes, Abort and All with captions in the UI language;
    // any outcome other than Yes or All, including Abort, returns jpAbort.
    QMessageBox box(QMessageBox::Question, message_box_title(mkConfirmation), question, QMessageBox::NoButton,
                    centre);
    QAbstractButton *yes = box.addButton(QMessageBox::Yes);
    yes->setText(text_by_language(QStringLiteral("是"), QStringLiteral("Yes")));
    box.addButton(QMessageBox::Abort)
        ->setText(text_by_language(QStringLiteral("放弃"), QStringLiteral("Abort")));
    QAbstractButton *all = box.addButton(QMessageBox::YesToAll);
    all->setText(text_by_language(QStringLiteral("全部"), QStringLiteral("All")));
    box.exec();
    if (box.clickedButton() == yes)
        return Tfrm_zrptsel::jpYes;
    if (box.clickedButton() == all)
        return Tfrm_zrptsel::jpAll;
    return Tfrm_zrptsel::jpAbort;
}

QString ask_text(QWidget *centre, const QString &title, const QString &prompt)
{
    if (g_dialogs.askText)
        return g_dialogs.askText(title, prompt);
    bool ok = false;
    // Cancel returns an empty string, the same as empty input, so callers treat both as no answer.
    const QString text = QInputDialog::getText(centre, title, prompt, QLineEdit::Normal, QString(), &ok);
    return ok ? text : QString();
}

QString ask_archive_file(QWidget *centre)
{
    if (g_dialogs.askArchiveFile)
        return g_dialogs.askArchiveFile();
    // the pattern takes ".raf" in any case
    return QFileDialog::getOpenFileName(
        centre, caption_by_language(QStringLiteral("Open"), QStringLiteral("打开")), report_output_folder(),
        QStringLiteral("Report File (*.[rR][aA][fF]);;All (*)"));
}

// A change of the job row the list showed: when another workstation removed that row meanwhile the list
// reads again before the clerk is told, so the job that is gone leaves it instead of being offered to him
// once more.
template <typename Change>
void change_job_row(Tfrm_zrptsel &centre, const Change &change)
{
    // The error is always rethrown after any reload, so the guarded caller still reports it.
    try {
        change();
    } catch (const AppError &) {
        if (report_job_row_gone())
            centre.OpenJobList();
        throw;
    }
}

} // namespace

void Tfrm_zrptsel::setDialogs(const Dialogs &dialogs)
{
    // Replaces all three hooks at once for every explorer, including hooks left empty in the new
    // set.
    g_dialogs = dialogs;
}

namespace {

// The Output Job page's buttons in their order, with the command each runs (Exit closes the centre):
// caption and hint as designed, and in Chinese.
struct JobButton
{
    // A pointer to the explorer's member, so one table can both create each button into its field
    // and connect it.
    QPushButton *Tfrm_zrptsel::*button;
    const char *text;
    const char *hint;
    const char *textZh;
    const char *hintZh;
    // Exit has no command here; the constructor connects it to close directly.
    void (Tfrm_zrptsel::*command)();
};

// Buttons are laid out left to right in this order; FormKeyDown maps F1 to F8 through its own
// array, not through this table.
const JobButton kJobButtons[] = {
    {&Tfrm_zrptsel::btn_help, "F1 Help", "F1 - Help", "F1 帮助", "F1 - 帮助", &Tfrm_zrptsel::btn_helpClick},
    {&Tfrm_zrptsel::btn_view, "F2 View", "F2 - View Existing Report ", "F2 查看", "F2 - 查看所选报表",
     &Tfrm_zrptsel::btn_viewClick},
    {&Tfrm_zrptsel::btn_report, "F3 Print", "F3 - Print Report", "F3 打印", "F3 - 打印报表",
     &Tfrm_zrptsel::btn_reportClick},
    {&Tfrm_zrptsel::btn_delete, "F4 Delete", "F4 - Delete the Selected Jobs", "F4 删除", "F4 - 删除所选作业",
     &Tfrm_zrptsel::btn_deleteClick},
    {&Tfrm_zrptsel::btn_deleteall, "F5 Delete Outdated", "F5 - Delete Outdated Jobs", "F5 删除过期",
     "F5 - 删除过期作业", &Tfrm_zrptsel::btn_deleteallClick},
    {&Tfrm_zrptsel::btn_copy, "F6 Copy", "F6 - Copy Job File", "F6 复制", "F6 - 复制作业文件",
     &Tfrm_zrptsel::btn_copyClick},
    {&Tfrm_zrptsel::btn_view2, "F7 View Other", "F7 - View Other Report", "F7 查看其他",
     "F7 - 查看其他报表文件", &Tfrm_zrptsel::btn_view2Click},
    {&Tfrm_zrptsel::btn_email, "F8 Email", "F8 - Email the Report by Outlook Express", "F8 邮件",
     "F8 - 用邮件发送报表", &Tfrm_zrptsel::btn_emailClick},
    {&Tfrm_zrptsel::btn_jobexit, "Exit", "Exit", "退出", "退出", nullptr},
};

// The moves through the job list, in the order of their buttons.
struct JobMove
{
    const char *text;
    void (TdbOClientDataset::*move)();
};

const JobMove kJobMoves[] = {
    {"|<", &TdbOClientDataset::First},
    {"<", &TdbOClientDataset::Prior},
    {">", &TdbOClientDataset::Next},
    {">|", &TdbOClientDataset::Last},
};

} // namespace

Tfrm_zrptsel::Tfrm_zrptsel(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(caption_by_language(QStringLiteral("Report Explorer"), QStringLiteral("报表浏览器")));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(2, 2, 2, 2);
    PageControl = new QTabWidget(clientArea());
    layout->addWidget(PageControl);

    // --- the report page ---
    page_report = new QWidget(PageControl);
    page_report->setObjectName(QStringLiteral("page_report"));
    auto *reportLayout = new QHBoxLayout(page_report);
    rptform = new QWidget(page_report);
    rptform->setObjectName(QStringLiteral("rptform"));
    auto *formLayout = new QVBoxLayout(rptform);
    formLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch factor 1 gives the hosted report form all spare width, and the side panel keeps its
    // natural width.
    reportLayout->addWidget(rptform, 1);

    auto *side = new QWidget(page_report);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    PanelSetup = new QWidget(side);
    auto *setup = new QFormLayout(PanelSetup);
    ComboOutput = new QComboBox(PanelSetup);
    ComboOutput->setObjectName(QStringLiteral("ComboOutput"));
    // The chosen index is passed to SetOutputDevice unchanged, so the item order must match the
    // report's device numbering.
    ComboOutput->addItems(
        {caption_by_language(QStringLiteral("Screen"), QStringLiteral("屏幕")),
         caption_by_language(QStringLiteral("Printer (no selection)"), QStringLiteral("打印机(不选择)")),
         caption_by_language(QStringLiteral("Printer (with selection)"), QStringLiteral("打印机(选择)")),
         caption_by_language(QStringLiteral("Report File"), QStringLiteral("报表文件"))});
    setup->addRow(caption_by_language(QStringLiteral("Output:"), QStringLiteral("输出:")), ComboOutput);
    CheckCompanyName = new QCheckBox(
        caption_by_language(QStringLiteral("Print Company Name"), QStringLiteral("打印公司名称")),
        PanelSetup);
    setup->addRow(CheckCompanyName);
    ListGroups = new QListWidget(PanelSetup);
    ListReports = new QListWidget(PanelSetup);
    setup->addRow(caption_by_language(QStringLiteral("Report Group:"), QStringLiteral("报表组:")),
                  ListGroups);
    setup->addRow(caption_by_language(QStringLiteral("Report:"), QStringLiteral("报表:")), ListReports);
    sideLayout->addWidget(PanelSetup);
    PanelPrinter = new QWidget(side);
    auto *printer = new QFormLayout(PanelPrinter);
    ComboPrinter = new QComboBox(PanelPrinter);
    ComboPrinter->setObjectName(QStringLiteral("ComboPrinter"));
    printer->addRow(caption_by_language(QStringLiteral("Select Printer:"), QStringLiteral("选择打印机:")),
                    ComboPrinter);
    sideLayout->addWidget(PanelPrinter);
    auto *buttons = new QHBoxLayout;
    btn_process = new QPushButton(
        caption_by_language(QStringLiteral("Process the report"), QStringLiteral("运行报表")), side);
    btn_exit = new QPushButton(caption_by_language(QStringLiteral("Exit"), QStringLiteral("退出")), side);
    buttons->addWidget(btn_process);
    buttons->addWidget(btn_exit);
    sideLayout->addLayout(buttons);
    sideLayout->addStretch();
    reportLayout->addWidget(side);
    PageControl->addTab(page_report, caption_by_language(QStringLiteral("Report"), QStringLiteral("报表")));

    // --- the output job page ---
    page_joboutput = new QWidget(PageControl);
    page_joboutput->setObjectName(QStringLiteral("page_joboutput"));
    auto *jobLayout = new QVBoxLayout(page_joboutput);
    auto *filters = new QHBoxLayout;
    comboOwner = new QComboBox(page_joboutput);
    auto *dates = new JobDateCombo(page_joboutput);
    dates->beforePopup = [this] { fillJobDates(); };
    comboJobdate = dates;
    comboJobstatus = new QComboBox(page_joboutput);
    // OpenJobList reads index 1 as not printed, 2 as printed, and anything else as any status.
    comboJobstatus->addItems(
        {caption_by_language(QStringLiteral("All Job"), QStringLiteral("所有作业")),
         caption_by_language(QStringLiteral("Non-Printer Job"), QStringLiteral("未打印作业")),
         caption_by_language(QStringLiteral("Printed Job"), QStringLiteral("已打印作业"))});
    filters->addWidget(
        new QLabel(caption_by_language(QStringLiteral("Owner:"), QStringLiteral("用户:")), page_joboutput));
    filters->addWidget(comboOwner);
    filters->addWidget(new QLabel(
        caption_by_language(QStringLiteral("Job Date:"), QStringLiteral("作业日期:")), page_joboutput));
    filters->addWidget(comboJobdate);
    filters->addWidget(new QLabel(
        caption_by_language(QStringLiteral("Job Status:"), QStringLiteral("作业状态:")), page_joboutput));
    filters->addWidget(comboJobstatus);
    auto navButton = [&](const char *text) {
        auto *b = new QPushButton(QLatin1String(text), page_joboutput);
        b->setMaximumWidth(70);
        filters->addWidget(b);
        return b;
    };
    for (const JobMove &m : kJobMoves) {
        // The dataset method is captured by value, so each button calls its own move.
        const auto move = m.move;
        connect(navButton(m.text), &QPushButton::clicked, this, [this, move] {
            if (ds_master->Active())
                (ds_master->*move)();
        });
    }
    // The Refresh button is made with the Latin caption and then retitled for the UI language.
    QPushButton *refresh = navButton("Refresh");
    refresh->setText(caption_by_language(QStringLiteral("Refresh"), QStringLiteral("刷新")));
    filters->addStretch();
    jobLayout->addLayout(filters);
    // The job list uses cds_work5 when dm_master1 exists; with no dataset, OpenJobList and the
    // job-button handlers return early.
    ds_master = dm_master1 ? dm_master1->cds_work5 : nullptr;
    Grid_master = new TKWDBGrid(page_joboutput);
    Grid_master->setObjectName(QStringLiteral("Grid_master"));
    jobLayout->addWidget(Grid_master, 1);
    auto *jobButtons = new QHBoxLayout;
    auto button = [&](const JobButton &job) {
        auto *b = new QPushButton(caption_by_language(QLatin1String(job.text), QString::fromUtf8(job.textZh)),
                                  page_joboutput);
        b->setToolTip(caption_by_language(QLatin1String(job.hint), QString::fromUtf8(job.hintZh)));
        jobButtons->addWidget(b);
        return b;
    };
    // Each table entry's new button is stored into the member its pointer names.
    for (const JobButton &b : kJobButtons)
        this->*b.button = button(b);
    jobLayout->addLayout(jobButtons);
    PageControl->addTab(page_joboutput,
                        caption_by_language(QStringLiteral("Output Job"), QStringLiteral("输出作业")));

    // Wraps a callable so any exception raised inside a slot goes through run_guarded instead of
    // leaving the Qt signal call.
    auto guard = [](auto f) { return [f] { run_guarded(f); }; };
    connect(btn_process, &QPushButton::clicked, this, guard([this] { btn_processClick(); }));
    connect(btn_exit, &QPushButton::clicked, this, &QWidget::close);
    connect(btn_jobexit, &QPushButton::clicked, this, &QWidget::close);
    for (const JobButton &b : kJobButtons) {
        if (const auto command = b.command)
            connect(this->*b.button, &QPushButton::clicked, this,
                    guard([this, command] { (this->*command)(); }));
    }
    connect(refresh, &QPushButton::clicked, this, guard([this] { OpenJobList(); }));
    // activated fires only on a user's pick, so filling the combos in code does not reload the
    // list.
    auto refilter = guard([this] { OpenJobList(); });
    connect(comboOwner, &QComboBox::activated, this, refilter);
    connect(comboJobdate, &QComboBox::activated, this, refilter);
    connect(comboJobstatus, &QComboBox::activated, this, refilter);
    // Every switch to the job tab rereads the list, so jobs made by a report just run appear.
    connect(PageControl, &QTabWidget::currentChanged, this, [this, refilter](int index) {
        if (PageControl->widget(index) == page_joboutput)
            refilter();
    });
    connect(ListReports, &QListWidget::itemDoubleClicked, this, [this, guard](QListWidgetItem *item) {
        // The item's UserRole data holds the bare report ID set in fillReportList.
        guard([this, item] { LoadReport(item->data(Qt::UserRole).toString()); })();
    });
}

Tfrm_zrptsel::~Tfrm_zrptsel()
{
    delete m_report.data();
}

void Tfrm_zrptsel::FormCreate()
{
    Tfrm_zform::FormCreate();
    enableKeyPreview();
    ComboOutput->setCurrentIndex(0);
    comboJobstatus->setCurrentIndex(0);
    // The checkbox starts from the global setting; btn_processClick writes the choice back before
    // each run.
    CheckCompanyName->setChecked(rvglobal1().RptPrtCoName());
    PageControl->setCurrentWidget(page_report);
    // the printers of the system; the default one chosen
    const QString defaultPrinter = QPrinterInfo::defaultPrinterName();
    ComboPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // The first printer whose name contains the default name is chosen, so with a default "Office"
    // an entry "Office 2" listed first is picked; with no default printer the first entry stays.
    for (int i = 0; i < ComboPrinter->count(); ++i)
        if (!defaultPrinter.isEmpty() && ComboPrinter->itemText(i).contains(defaultPrinter)) {
            ComboPrinter->setCurrentIndex(i);
            break;
        }
    if (Grid_master && ds_master)
        Grid_master->setDataSet(ds_master);
    fillOwners();
    fillReportList();
}

void Tfrm_zrptsel::fillOwners()
{
    comboOwner->clear();
    if (!zdm_master)
        return;
    const QString me = rvglobal1().UserCode();
    for (const QString &id : active_user_ids()) {
        // A user of level 99 may pick any active user's jobs; anyone else sees only his own ID,
        // compared without regard to case.
        if (rvglobal1().UserLevel() == 99 || id.compare(me, Qt::CaseInsensitive) == 0)
            comboOwner->addItem(id);
    }
    const int mine = comboOwner->findText(me, Qt::MatchFixedString);
    // The user's own ID is preferred, matched without regard to case; otherwise the first entry is
    // chosen, and an empty list leaves no current item.
    comboOwner->setCurrentIndex(mine >= 0 ? mine : 0);
}

void Tfrm_zrptsel::fillReportList()
{
    ListReports->clear();
    ListGroups->clear();
    if (!zdm_master)
        return;
    QStringList groups;
    for (const TReportProgram &report : report_programs()) {
        // Reports rejected by FilterReportList are neither listed nor count towards the groups.
        if (!FilterReportList(report.id))
            continue;
        auto *item = new QListWidgetItem(report.id + QStringLiteral(" - ") + report.description);
        item->setData(Qt::UserRole, report.id);
        ListReports->addItem(item);
        // Groups are collected once each, in the order first met, and empty group names are
        // skipped.
        if (!report.group.isEmpty() && !groups.contains(report.group))
            groups << report.group;
    }
    ListGroups->addItems(groups);
}

void Tfrm_zrptsel::LoadReport(const QString &ReportID, const TReportParams &Params, const QString &KeyValue)
{
    SetStatusText(PanelProgramId, ReportID);
    // The form is created as a child of rptform, so it is embedded in the report page.
    QWidget *widget = FormRegistry::create(FormRegistry::class_name_for_program(ReportID), rptform);
    auto *form = qobject_cast<TReportForm *>(widget);
    // If the created widget is not a report form, it is deleted and the report already shown stays
    // loaded.
    if (!form) {
        delete widget;
        return;
    }
    // The previous report is deleted only after the new one was created successfully.
    delete m_report.data();
    m_report = form;
    // Clearing the window flags makes the form an embedded widget rather than a separate window.
    form->setWindowFlags(Qt::Widget);
    rptform->layout()->addWidget(form);
    form->show();
    form->KeyValue = KeyValue;
    // An empty parameter list loads the report's defaults; otherwise the given values are applied.
    if (Params.isEmpty())
        form->LoadDefaultParams();
    else
        form->ApplyParams(Params);
}

void Tfrm_zrptsel::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    // When no report was loaded before the window first shows, the explorer acts only as the job
    // centre: the Report tab is hidden and the job list is read.
    if (!m_report) {
        PageControl->setTabVisible(PageControl->indexOf(page_report), false);
        PageControl->setCurrentWidget(page_joboutput);
        run_guarded([this] { OpenJobList(); });
    }
}

void Tfrm_zrptsel::btn_processClick()
{
    if (!m_report)
        return;
    setFocus();
    SetStatusText(PanelMsg, text_by_language(QStringLiteral("处理中..."), QStringLiteral("Processing...")));
    // Pending events are processed so the "Processing..." text is painted before the report run
    // blocks the UI.
    QApplication::processEvents();
    const int output = ComboOutput->currentIndex();
    auto finished = [this] {
        // The elapsed milliseconds, clamped at 0, are shown as hh:mm:ss; for example 75000 ms
        // shows as 00:01:15.
        const qint64 ms = std::max<qint64>(0, m_report ? m_report->ElapsedTime() : 0);
        const QTime used = QTime(0, 0).addMSecs(int(ms));
        SetStatusText(PanelMsg,
                      text_by_language(QStringLiteral("报表完成, 用时 = %1 (时:分:秒)"),
                                       QStringLiteral("Report Finished, Time used = %1 (hour:min:sec)"))
                          .arg(used.toString(QStringLiteral("hh:mm:ss"))));
    };
    try {
        rvglobal1().setRptPrtCoName(CheckCompanyName->isChecked());
        m_report->SetOutputDevice(output);
        m_report->SetReportPrinter(ComboPrinter->currentText());
        m_report->RunReport();
    } catch (...) {
        finished();
        throw;
    }
    finished();
    // Only output that does not go to the screen beeps when done.
    if (output != rdScreen)
        QApplication::beep();
}

void Tfrm_zrptsel::fillJobDates()
{
    const QString chosen = comboJobdate->currentText();
    comboJobdate->clear();
    comboJobdate->addItem(caption_by_language(QStringLiteral("All Date"), QStringLiteral("所有日期")));
    // The report date format falls back to yyyy/mm/dd before qt_date_format converts it.
    const QString format = qt_date_format(
        rvglobal1().RptDateFormat().isEmpty() ? QStringLiteral("yyyy/mm/dd") : rvglobal1().RptDateFormat());
    for (const QDate &date : report_job_dates()) {
        const QString text = date.toString(format);
        // Dates that format to the same text are added once; each item's data holds the QDate that
        // OpenJobList filters by.
        if (comboJobdate->findText(text) < 0)
            comboJobdate->addItem(text, date);
    }
    // Today's date is preselected when jobs exist for it; otherwise "All Date" is.
    const int today = comboJobdate->findText(QDate::currentDate().toString(format));
    comboJobdate->setCurrentIndex(today >= 0 ? today : 0);
    Q_UNUSED(chosen);
}

void Tfrm_zrptsel::OpenJobList()
{
    if (!ds_master)
        return;
    // a user sees only the owners the list offers him, and never an empty owner
    const QDate date = comboJobdate->currentData().toDate();
    const TJobPrinted printed = comboJobstatus->currentIndex() == 1   ? TJobPrinted::NotPrinted
                                : comboJobstatus->currentIndex() == 2 ? TJobPrinted::Printed
                                                                      : TJobPrinted::Any;
    // Index 0, "All Date", passes a null QDate, so no date filter applies.
    read_report_jobs(ds_master,
                     report_job_list_statement(comboOwner->currentText(),
                                               comboJobdate->currentIndex() > 0 ? date : QDate(), printed));
    UpdateJobButtons();
}

QString Tfrm_zrptsel::currentJobFile() const
{
    // No open dataset or no current row gives an empty path, which the job commands treat as
    // nothing selected.
    if (!ds_master || !ds_master->Active() || ds_master->IsEmpty())
        return QString();
    return ds_master->FieldByName(QStringLiteral("OUTPUTPATH"))->asString().trimmed();
}

void Tfrm_zrptsel::UpdateJobButtons()
{
    // View, print, delete, copy and mail need a current job row; help, purge and view-other work
    // on an empty list too.
    const bool any = ds_master && ds_master->Active() && !ds_master->IsEmpty();
    for (QPushButton *b : {btn_view, btn_report, btn_delete, btn_copy, btn_email})
        b->setEnabled(any);
    for (QPushButton *b : {btn_help, btn_deleteall, btn_view2})
        b->setEnabled(true);
}

void Tfrm_zrptsel::btn_helpClick()
{
    show_message_kind(
        text_by_language(QStringLiteral("如需帮助,请与系统管理员联系。"), QStringLiteral("Help is coming!")),
        mkInformation);
}

void Tfrm_zrptsel::markJobPrinted(const QString &fileName)
{
    // Marking goes through change_job_row, so a job row another workstation removed also reloads
    // the list.
    change_job_row(*this, [&fileName] { mark_report_job_printed(fileName); });
}

void Tfrm_zrptsel::viewArchive(const QString &fileName, bool markPrinted)
{
    std::unique_ptr<TReportArchive> archive = TReportArchive::open(QDir::fromNativeSeparators(fileName));
    TReportPreviewOptions options;
    options.Caption = archive->header().Description;
    options.PrinterName = ComboPrinter->currentText();
    // Only jobs opened from the list are marked printed, and only once printing from the preview
    // is done; files opened with View Other are never marked.
    if (markPrinted)
        options.AfterPrint = [this, fileName] { markJobPrinted(fileName); };
    show_report_preview(*archive, options, this);
}

bool Tfrm_zrptsel::printArchive(const QString &fileName, bool withDialog)
{
    std::unique_ptr<TReportArchive> archive = TReportArchive::open(QDir::fromNativeSeparators(fileName));
    // A print that fails or is cancelled returns false and leaves the job unmarked.
    if (!print_report(*archive, ComboPrinter->currentText(), withDialog, archive->header().Description, this))
        return false;
    markJobPrinted(fileName);
    return true;
}

void Tfrm_zrptsel::btn_viewClick()
{
    const QString file = currentJobFile();
    if (file.isEmpty() || !QFileInfo::exists(QDir::fromNativeSeparators(file))) {
        show_message_kind(QStringLiteral("Report Job not find!"), mkWarning);
        return;
    }
    viewArchive(file, true);
}

void Tfrm_zrptsel::btn_reportClick()
{
    const int answer = ask_print_jobs(
        this, text_by_language(QStringLiteral("将作业送到打印机"), QStringLiteral("Send Jobs to Printer")));
    if (answer == jpYes) {
        const QString file = currentJobFile();
        if (!QFileInfo::exists(QDir::fromNativeSeparators(file))) {
            show_message_kind(QStringLiteral("Report Job not find!"), mkWarning);
            return;
        }
        printArchive(file, true);
    } else if (answer == jpAll) {
        QStringList files;
        const TDataField *flag = ds_master->FieldByName(QStringLiteral("PRINTFLAG"));
        const TDataField *path = ds_master->FieldByName(QStringLiteral("OUTPUTPATH"));
        // Paths of unprinted jobs, those with PRINTFLAG "N", are collected before any printing,
        // because marking a job can reread ds_master while the loop would still be reading it.
        for (int r = 0; r < ds_master->RecordCount(); ++r)
            if (ds_master->FieldValue(r, flag->Index()).toString().trimmed() == QLatin1String("N"))
                files << ds_master->FieldValue(r, path->Index()).toString().trimmed();
        BusyCursor busy;
        for (const QString &file : files)
            if (QFileInfo::exists(QDir::fromNativeSeparators(file)))
                printArchive(file, false);
    } else {
        return;
    }
    // The list is reread so the new print flags show.
    OpenJobList();
}

void Tfrm_zrptsel::btn_deleteClick()
{
    const QString file = currentJobFile();
    if (file.isEmpty())
        return;
    if (show_message_kind(
            text_by_language(QStringLiteral("删除所选的作业吗?"), QStringLiteral("Delete the Selected Job?")),
            mkConfirmation)
        != mrYes)
        return;
    remove_report_archive(file); // a file outside the output folder is left alone; the row goes
    // The job row is deleted through change_job_row after the file removal above, so a row already
    // gone reloads the list before the error shows.
    change_job_row(*this, [&file] { delete_report_job(file); });
    OpenJobList();
}

void Tfrm_zrptsel::btn_deleteallClick()
{
    const int days = report_job_keeping_days();
    if (days <= 0) {
        // without a keeping period every job would be "outdated": nothing is deleted
        show_message_kind(
            text_by_language(
                QStringLiteral("没有设置报表作业的保留天数(KeepJobDay),不删除任何作业。"),
                QStringLiteral(
                    "No keeping period of report jobs is set up (KeepJobDay); no job is deleted.")),
            mkWarning);
        return;
    }
    // For example, keeping 30 days on 31 March gives 1 March as the cut-off, and jobs up to that
    // date are deleted.
    const QDate cutOff = QDate::currentDate().addDays(-days);
    if (show_message_kind(
            text_by_language(QStringLiteral("删除过期作业 <= "), QStringLiteral("Delete Outdated Jobs <= "))
                + quoted_date(cutOff),
            mkConfirmation)
        != mrYes)
        return;
    // The files are removed first, because the list of their paths comes from the job rows deleted
    // next.
    for (const QString &path : outdated_report_job_files(cutOff))
        remove_report_archive(path);
    delete_outdated_report_jobs(cutOff);
    OpenJobList();
}

void Tfrm_zrptsel::btn_copyClick()
{
    const QString file = currentJobFile();
    // The folder is asked for before the selection is checked; cancelling returns an empty name
    // and ends the command.
    const QString folder =
        ask_text(this,
                 text_by_language(QStringLiteral("复制报表作业文件"), QStringLiteral("Copy Report Job File")),
                 text_by_language(QStringLiteral("请输入所选文件的目标文件夹。"),
                                  QStringLiteral("Input Destination Directory of the selected files.")))
            .trimmed();
    if (file.isEmpty() || folder.isEmpty())
        return;
    if (show_message_kind(text_by_language(QStringLiteral("系统将复制 %1 到 %2"),
                                           QStringLiteral("System will copy %1 to %2"))
                              .arg(file, folder),
                          mkConfirmation)
        != mrYes)
        return;
    const QString source = QDir::fromNativeSeparators(file);
    {
        // The file keeps its own name in the chosen folder; a failed copy raises an error, and the
        // busy cursor ends with this scope before any message box appears.
        BusyCursor busy;
        if (!copy_file(source,
                       QDir(QDir::fromNativeSeparators(folder)).filePath(QFileInfo(source).fileName())))
            raise_error(text_by_language(QStringLiteral("复制失败: "), QStringLiteral("Copy failed: "))
                        + file);
    }
    show_message_kind(text_by_language(QStringLiteral("复制完成。"), QStringLiteral("Copy completed.")),
                      mkInformation);
}

void Tfrm_zrptsel::btn_view2Click()
{
    const QString file = ask_archive_file(this);
    if (file.isEmpty())
        return;
    viewArchive(file, false);
}

void Tfrm_zrptsel::btn_emailClick()
{
    const QString file = currentJobFile();
    if (file.isEmpty())
        return;
    const QString recipient =
        ask_text(
            this,
            text_by_language(QStringLiteral("收件人邮件地址"), QStringLiteral("Recipient Email Address")),
            text_by_language(
                QStringLiteral("请输入收件人的邮件地址(如 someone@example.com):"),
                QStringLiteral("Please input the recipient's email address (e.g. someone@example.com):")))
            .trimmed();
    if (recipient.isEmpty())
        return;
    // The mail settings are optional and are passed to send_file_by_mail as they are.
    const std::optional<SmtpSettings> setup = report_mail_settings();
    const MailResult result =
        send_file_by_mail(setup, recipient, QStringLiteral("Report Attachment"),
                          rvglobal1().CompName() + QStringLiteral(" had sent a report file to you."),
                          QDir::fromNativeSeparators(file));
    // A cancelled send shows nothing; a sent mail shows information, and any other result shows an
    // error.
    if (result != MailResult::Cancelled)
        show_message_kind(mail_result_message(result), result == MailResult::Sent ? mkInformation : mkError);
}

void Tfrm_zrptsel::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Escape always closes the explorer, before the hosted report sees the key.
    if (key == Qt::Key_Escape) {
        key = 0;
        close();
        return;
    }
    // On the Report tab the hosted report sees each key first; if it sets the key to 0, nothing
    // else handles it.
    if (m_report && PageControl->currentWidget() == page_report) {
        m_report->ReportKeyDown(key, shift);
        if (key == 0)
            return;
    }
    // Enter runs the report as the Process button would, but only while that button is enabled.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && PageControl->currentWidget() == page_report
        && btn_process->isEnabled() && m_report) {
        key = 0;
        run_guarded([this] { btn_processClick(); });
        return;
    }
    // The key's offset from F1 picks the button; for example F3 gives index 2, btn_report. The key
    // is swallowed even when that button is disabled.
    if (PageControl->currentWidget() == page_joboutput && key >= Qt::Key_F1 && key <= Qt::Key_F8) {
        QPushButton *byKey[] = {btn_help,      btn_view, btn_report, btn_delete,
                                btn_deleteall, btn_copy, btn_view2,  btn_email};
        QPushButton *b = byKey[key - Qt::Key_F1];
        key = 0;
        if (b->isEnabled())
            b->click();
        return;
    }
    Tfrm_zform::FormKeyDown(key, shift);
}

void Tfrm_zrptsel::FormClose(QCloseEvent *event)
{
    // The hosted report form is closed before the explorer's own close handling runs.
    if (m_report)
        m_report->close();
    Tfrm_zform::FormClose(event);
}

#include "moc_zrptsel.cpp"
