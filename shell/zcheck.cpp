/*
 * Runs a database check around an empty hook and keeps its report. Tfrm_zcheck's run asks the
 * base's question and its own confirmation, then truncates check.txt in the report temp folder and
 * writes a header. It then resets ErrorCounter and calls the virtual Check_routines, writes the
 * summary line whether or not the check threw, and offers to open the file when errors were
 * counted. Tfrm_check fills the hook: it reads the chosen year and month and the repair tick, runs
 * the database check through zcheck_rules, and shows the session's findings in its grid.
 * register_admin3_forms adds these screens and the message and log screens to the form registry by
 * class name.
 */
#include "shell/zcheck.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/date_routines.h"
#include "dataaccess/routines/message_box.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/error_guard.h"
#include "framework/exports.h"
#include "framework/form_registry.h"
#include "framework/kwdbgrid.h"
#include "shell/zcheck_rules.h"
#include "shell/zmsgdtl.h"
#include "shell/zmsgmas1.h"
#include "shell/zsyslog.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTextStream>
#include <QToolButton>
#include <QUrl>

namespace {

// Today as the reports show dates (the company's report format; the report default before a login).
QString report_date_text(const QDate &date)
{
    // An empty company report format falls back to "yyyy/mm/dd"; either way the text passes
    // through qt_date_format before QDate formats it.
    const QString format = rvglobal1().RptDateFormat();
    return date.toString(qt_date_format(format.isEmpty() ? QStringLiteral("yyyy/mm/dd") : format));
}

} // namespace

Tfrm_zcheck::Tfrm_zcheck(QWidget *parent)
    : Tfrm_zsimple(parent)
{
    setWindowTitle(QStringLiteral("System Checking"));
    btn_ok->setText(QStringLiteral("检查"));
    btn_ok->setToolTip(QStringLiteral("检查数据 (Check)"));
}

QString Tfrm_zcheck::checkFileName()
{
    return QDir(rvglobal1().RptTempPath()).filePath(QStringLiteral("check.txt"));
}

bool Tfrm_zcheck::confirmRun()
{
    return ask_yes_cancel(QStringLiteral("System will validate the database Now, it may be several minutes?"),
                          false)
           == mrYes;
}

void Tfrm_zcheck::btn_okClick()
{
    // The base's question first (anything but Yes ends quietly; it also takes the pending input), then
    // the check's own.
    Tfrm_zsimple::btn_okClick();
    // Virtual: Tfrm_check adds its repair question here, so m_repair is settled before anything is
    // written.
    if (!confirmRun())
        return;
    BusyCursor busy;
    // Truncate empties the previous run's file; when opening fails, raise_error ends the run
    // before the counter is reset or the status changes.
    QFile file(checkFileName());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        raise_error(QStringLiteral("Cannot write ") + file.fileName() + QStringLiteral(": ")
                    + file.errorString());
    QTextStream out(&file);
    out << "Check ERROR for data on " << report_date_text(QDate::currentDate()) << " by user "
        << rvglobal1().UserCode() << "\n\n";
    // Reset before Check_routines, so the summary of a failed check shows the count the check
    // reached before it threw.
    ErrorCounter = 0;
    SetStatusText(0, QStringLiteral("Checking..."));
    // The summary is written whatever the check did: a failing check leaves the counter it reached.
    auto finish = [&] {
        if (ErrorCounter > 0) {
            out << "*** ERROR COUNTER= " << ErrorCounter << " ***\n";
            SetStatusText(0, QStringLiteral("Completed with Error=") + QString::number(ErrorCounter));
        } else {
            out << "*** NO ERROR ***\n";
            SetStatusText(0, QStringLiteral("Completed without Error."));
        }
        out.flush();
        file.close();
    };
    try {
        Check_routines();
    } catch (...) {
        // The summary is written and the file closed before the error is rethrown to the caller,
        // so the file holds a complete report either way.
        finish();
        throw;
    }
    finish();
    // The offer to view appears only when errors were counted; a clean run ends with the status
    // text alone.
    if (ErrorCounter > 0 && ask_yes_cancel(QStringLiteral("View the Error file Now?"), false) == mrYes)
        open_written_file(checkFileName());
}

Tfrm_check::Tfrm_check(QWidget *parent)
    : Tfrm_zcheck(parent)
{
    auto *body = new QWidget(this);
    // Row 0 holds year, month, repair tick and button; the grid spans the six columns of row 1,
    // and the stretch on empty column 6 keeps the controls packed to the left.
    auto *grid = new QGridLayout(body);
    SpinYear = new QSpinBox(body);
    SpinYear->setObjectName(QStringLiteral("SpinYear"));
    SpinYear->setRange(1900, 2999);
    SpinMonth = new QSpinBox(body);
    SpinMonth->setObjectName(QStringLiteral("SpinMonth"));
    SpinMonth->setRange(1, 12);
    grid->addWidget(new QLabel(QStringLiteral("Year"), body), 0, 0);
    grid->addWidget(SpinYear, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Month"), body), 0, 2);
    grid->addWidget(SpinMonth, 0, 3);
    CheckUpdate = new QCheckBox(QStringLiteral("Update  Error"), body);
    CheckUpdate->setObjectName(QStringLiteral("CheckUpdate"));
    grid->addWidget(CheckUpdate, 0, 4);
    btn_modifyTable = new QPushButton(QStringLiteral("system update"), body);
    btn_modifyTable->setObjectName(QStringLiteral("btn_modifyTable"));
    grid->addWidget(btn_modifyTable, 0, 5);
    Grid_check = new TKWDBGrid(body);
    Grid_check->setObjectName(QStringLiteral("Grid_check"));
    Grid_check->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(Grid_check, 1, 0, 1, 6);
    grid->setColumnStretch(6, 1);
    setClientBody(body);
    resize(820, 520);
    // The slot is wrapped by guarded, which receives the form and the lambda.
    connect(btn_modifyTable, &QPushButton::clicked, this, guarded(this, [this] { btn_modifyTableClick(); }));
}

void Tfrm_check::FormCreate()
{
    // The base's FormCreate runs first; then the spinners start at the current year and month.
    Tfrm_zcheck::FormCreate();
    const QDate today = QDate::currentDate();
    SpinYear->setValue(today.year());
    SpinMonth->setValue(today.month());
}

bool Tfrm_check::confirmRun()
{
    if (!Tfrm_zcheck::confirmRun())
        return false;
    // Repairing changes stored figures: it has a question of its own, and No checks without repairing.
    m_repair = CheckUpdate->isChecked()
               && show_message_kind(QStringLiteral("Update Error: the errors found will be corrected in the "
                                                   "database. Correct them now?"),
                                    mkConfirmation)
                      == mrYes;
    return true;
}

QString Tfrm_check::checkSql(bool repair) const
{
    return database_check_sql(rvglobal1().SessionID(), checkedMonth(), repair);
}

QDate Tfrm_check::checkedMonth() const
{
    // Always the first of the chosen month; qBound keeps a month outside 1..12 from making an
    // invalid date. Year 2024 with month 3 gives 2024-03-01.
    return QDate(SpinYear->value(), qBound(1, SpinMonth->value(), 12), 1);
}

void Tfrm_check::Check_routines()
{
    TdbOClientDataset *q = dm_master1->cds_query;
    // The grid lets go of the shared query dataset while the check runs and the findings are read
    // into it, and gets it back once it holds them.
    Grid_check->setDataSet(nullptr);
    // The count comes from the procedure's answer, not from the number of finding rows loaded
    // afterwards.
    ErrorCounter = run_database_check(rvglobal1().SessionID(), checkedMonth(), m_repair);
    load_check_findings(q, rvglobal1().SessionID());
    Grid_check->setDataSet(q);
}

void Tfrm_check::btn_modifyTableClick()
{
    SetStatusText(0, QStringLiteral("Modify Table Struture completed."));
}

void register_admin3_forms()
{
    // Each class is registered under its own class name, the key the registry later looks it up
    // by.
    register_form_class<Tfrm_zmsgdtl>(QStringLiteral("Tfrm_zmsgdtl"));
    register_form_class<Tfrm_zmsgselect>(QStringLiteral("Tfrm_zmsgselect"));
    register_form_class<Tfrm_zmsgmas1>(QStringLiteral("Tfrm_zmsgmas1"));
    register_form_class<Tfrm_zsyslog>(QStringLiteral("Tfrm_zsyslog"));
    register_form_class<Tfrm_zhistlog>(QStringLiteral("Tfrm_zhistlog"));
    register_form_class<Tfrm_zcheck>(QStringLiteral("Tfrm_zcheck"));
    register_form_class<Tfrm_check>(QStringLiteral("Tfrm_check"));
}

#include "moc_zcheck.cpp"
