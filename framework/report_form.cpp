/*
 * Implements the shared report form: the constructor builds a name panel with a hidden busy bar
 * above an input panel, addInput keeps the input controls in tab order so control k pairs with
 * parameter index k, and LoadDefaultParams fills those parameters from the report, then from the
 * ini file, then hands them to SetScreenParm. runTimed wraps a run between the busy indicator and
 * the run times, and PrintReport sends a prepared report to the preview, a printer or an archive
 * file. The archive path comes from SetOutputDevice, and an archive is only kept once its job row
 * has been stored.
 */
#include "framework/report_form.h"

#include "dataaccess/dm/keys_docno.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/list_parameters.h"
#include "framework/report_output.h"
#include "framework/report_job_rules.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>

QString report_output_folder()
{
    // The configured path may use native separators; it is turned into '/' form and cleaned so
    // that it can be compared with Qt paths.
    QString folder = rvglobal1().RptOutputPath().trimmed();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir::cleanPath(QDir::fromNativeSeparators(folder));
}

bool remove_report_archive(const QString &fileName)
{
    const QFileInfo file(QDir::fromNativeSeparators(fileName.trimmed()));
    // canonicalFilePath is empty when the folder does not exist, and in that case nothing is
    // deleted.
    const QString folder = QFileInfo(report_output_folder()).canonicalFilePath();
    // The suffix test ignores case, so "A.RAF" passes as well.
    if (folder.isEmpty() || file.suffix().compare(QLatin1String("raf"), Qt::CaseInsensitive) != 0)
        return false;
    // only files that really lie in the output folder, whatever the row says (no "..", no links out)
    const QString canonical = file.canonicalFilePath();
    // The canonical path is also empty for a file that does not exist. Its parent must equal the
    // folder exactly, so a file in a subfolder such as folder/sub/a.raf is refused too.
    if (canonical.isEmpty() || QFileInfo(canonical).absolutePath() != folder)
        return false;
    return QFile::remove(canonical);
}

TReportForm::TReportForm(QWidget *parent)
    : Tfrm_zform(parent)
{
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    auto *namePanel = new QWidget(clientArea());
    auto *nameLayout = new QHBoxLayout(namePanel);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    PanelRptName = new QLabel(QStringLiteral("Report Name"), namePanel);
    PanelRptName->setObjectName(QStringLiteral("PanelRptName"));
    QFont bold = PanelRptName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    PanelRptName->setFont(bold);
    ani_process = new QProgressBar(namePanel);
    ani_process->setObjectName(QStringLiteral("ani_process"));
    // A range of 0..0 makes the bar show a busy animation instead of a percentage; it stays hidden
    // until runTimed shows it.
    ani_process->setRange(0, 0);
    ani_process->setMaximumWidth(160);
    ani_process->hide();
    nameLayout->addWidget(PanelRptName, 1);
    nameLayout->addWidget(ani_process);
    layout->addWidget(namePanel);
    PanelInputArea = new QWidget(clientArea());
    PanelInputArea->setObjectName(QStringLiteral("PanelInputArea"));
    layout->addWidget(PanelInputArea, 1);
}

void TReportForm::FormCreate()
{
    Tfrm_zform::FormCreate();
    if (StatusBar)
        StatusBar->hide();
    pplist.DocumentName = OriginalCaption();
}

void TReportForm::addInput(QWidget *control, bool defaultWhenHidden)
{
    // The position in m_inputs is the parameter index that ApplyIniDefaults pairs with this
    // control.
    m_inputs << control;
    if (defaultWhenHidden)
        m_defaultWhenHidden << control;
}

void TReportForm::SetOutputDevice(int device)
{
    // Out-of-range values are pulled to the nearest device: 7 becomes rdArchiveFile and -1 becomes
    // rdScreen. Clearing ArchiveFile means a path from an earlier run is never reused.
    OutputDevice = std::clamp(device, int(rdScreen), int(rdArchiveFile));
    ArchiveFile.clear();
    if (OutputDevice != rdArchiveFile)
        return;
    const QString folder = report_output_folder();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        raise_error(QStringLiteral("Cannot create the report output folder ")
                    + QDir::toNativeSeparators(folder));
    // The path is kept with native separators; PrintReport converts it back before writing.
    ArchiveFile = QDir::toNativeSeparators(
        QDir(folder).filePath(next_key_no(QStringLiteral("genno")) + QStringLiteral(".raf")));
}

void TReportForm::SetReportPrinter(const QString &name)
{
    if (!name.isEmpty())
        ReportPrinter = name;
}

qint64 TReportForm::ElapsedTime() const
{
    return StartTime.msecsTo(EndTime);
}

void TReportForm::LoadDefaultParams()
{
    // The parameters start empty; the report's own defaults come first, and saved ini values then
    // override them element by element.
    TReportParams params;
    SetDefaultScreenParm(params);
    ApplyIniDefaults(params);
}

void TReportForm::ApplyIniDefaults(TReportParams &params)
{
    const QString file = default_ini_path();
    const QString section = FormID();
    for (int k = 0; k < m_inputs.size(); ++k) {
        QWidget *control = m_inputs.at(k);
        // a control the report has hidden keeps its own value, but for one the report sets through its saved
        // defaults alone
        if (!control || control->objectName().isEmpty()
            || (!control->isVisibleTo(PanelInputArea) && !m_defaultWhenHidden.contains(control)))
            continue;
        try {
            const QString text = ini_read(file, section, control->objectName());
            // A control whose index lies past the report's parameters has no element to receive a
            // value.
            if (text.isEmpty() || k >= params.size())
                continue;
            // The text first passes through expand_date_keyword with today's date. It becomes a
            // date only when the result is still a text containing '/' and the control is a date
            // edit.
            QVariant value = expand_date_keyword(text, QDate::currentDate());
            // year/month/day is a date for a date edit; other controls take such a text as it stands (a list
            // of court numbers "0001/2020,0005/2020")
            if (value.typeId() == QMetaType::QString && value.toString().contains(QLatin1Char('/'))
                && qobject_cast<QDateTimeEdit *>(control)) {
                // read here with its own format; the session's date format is left alone
                const QDate date = QDate::fromString(value.toString().trimmed(), QStringLiteral("yyyy/M/d"));
                if (!date.isValid())
                    continue;
                value = date;
            }
            params[k] = value;
        } catch (...) {
            // one bad default leaves that control as the report set it
        }
    }
    ApplyParams(params);
}

void TReportForm::ApplyParams(const TReportParams &params)
{
    try {
        const TReportParams copy = params;
        // Any exception thrown by SetScreenParm is swallowed here, so one bad parameter never
        // stops the form.
        SetScreenParm(copy);
    } catch (...) {
        // a parameter the controls cannot take leaves the report's own values
    }
}

void TReportForm::runTimed(const std::function<void()> &body)
{
    BusyCursor busy;
    ani_process->show();
    // Lets the bar paint before body blocks the event loop.
    QApplication::processEvents();
    // The destructor hides the bar whether body returns or throws.
    struct Restore
    {
        QProgressBar *bar;
        ~Restore() { bar->hide(); }
    } restore{ani_process};
    // Both times start equal, so ElapsedTime stays 0 when the first pass never reports its end.
    StartTime = EndTime = QDateTime::currentDateTime();
    // Only pplist's first pass stops the clock; a different report run inside body leaves EndTime
    // at the start time.
    pplist.OnFirstPassEnd = [this] { EndTime = QDateTime::currentDateTime(); };
    body();
}

void TReportForm::AddReportJob()
{
    const QString description = OriginalCaption();
    const QString owner = rvglobal1().UserCode();
    // The job uses the ArchiveFile and LastPageCount of the most recent PrintReport.
    store_report_job(ArchiveFile, FormID(), description, LastPageCount, owner);
}

void TReportForm::PrintReport(TBandReport &report, bool fitWidth)
{
    // A report that is already prepared is not laid out a second time.
    if (!report.prepared())
        report.Prepare();
    LastPageCount = report.pageCount();
    const QString caption = OriginalCaption();
    switch (OutputDevice) {
    case rdPrinter:
    case rdPrinterDialog:
        // AfterPrinterOutput runs only when print_report reports success.
        if (print_report(report, ReportPrinter, OutputDevice == rdPrinterDialog, caption, this))
            AfterPrinterOutput();
        break;
    case rdArchiveFile: {
        if (ArchiveFile.isEmpty())
            SetOutputDevice(rdArchiveFile);
        const QString file = QDir::fromNativeSeparators(ArchiveFile);
        const TReportArchiveHeader header{
            FormID(),     caption, rvglobal1().UserCode(), QDateTime::currentDateTime(), report.pageSizeMm(),
            LastPageCount};
        // The lengths are checked before the archive is written, so a value too long for its
        // column fails before any file exists.
        check_report_job_values(ArchiveFile, header.ReportID, caption, header.Owner);
        write_report_archive(report, file, header);
        try {
            AddReportJob();
        } catch (...) {
            // The archive is removed and the error passed on, so no file is left behind without
            // its job row.
            QFile::remove(file); // no archive without its job row
            throw;
        }
        QApplication::beep();
        break;
    }
    default: {
        TReportPreviewOptions options;
        options.Caption = caption;
        options.PrinterName = ReportPrinter;
        options.Data = report.DataSet;
        options.ExcelColumns = report_shown_columns(report);
        options.FitWidth = fitWidth;
        show_report_preview(report, options, this);
        break;
    }
    }
}

#include "moc_report_form.cpp"
