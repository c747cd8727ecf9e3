// The report centre against a real server and database: archived runs and their job rows, the job list
// per owner, printing, deleting and purging jobs, parameter defaults, and the remarks report.

#include "support/raised_message.h"
#include "support/screen_fixture.h"

#include "dataaccess/client/request_errors.h"
#include "dataaccess/routines/ini_file.h"
#include "dataaccess/routines/rvglobal.h"
#include "framework/list_parameters.h"
#include "framework/report_output.h"
#include "framework/rptsel.h"
#include "framework/zrmkmas1.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Exercises the report centre end to end against a running session and database. Each test starts
// with fresh output and print folders, a user level of 10 and a preview handler that keeps the
// rendered pages, so a report sent to the screen can be compared with an archive written to disk.
// Jobs are seeded straight into rv_rptjob through addJob and counted through jobCount. The centre
// forms are then driven through their button handlers, and the files, rows, message boxes and list
// state they leave behind are checked. cleanup clears the global hooks that init set, so the next
// test starts from nothing.
QStringList archives(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.raf")}, QDir::Files);
}

// Returns the share of pixels whose gray levels differ by more than 40, from 0 to 1. Images of
// different sizes count as fully different (1.0). For example, a 100×100 page with 50 differing
// pixels gives 50 / 10000 = 0.005.
double rptsel_image_difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1.0;
    qint64 differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAbs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 40)
                ++differ;
    return double(differ) / (double(a.width()) * a.height());
}

// A small one-page report to archive as a job's file.
void write_job_file(const QString &file, const QString &text)
{
    // The page header is given a height and one label before Prepare, so the archive holds exactly
    // one page carrying the text that later tests search for with pdftotext.
    TBandReport r;
    r.PageHeader.HeightMm = 10;
    r.PageHeader.add(TReportItemKind::Label, QString(), QRectF(0, 0, 100, 8), text);
    r.Prepare();
    // The job header records report id T, the text as description, owner TESTER and the page size
    // and count taken from the prepared report.
    write_report_archive(r, file,
                         {QStringLiteral("T"), text, QStringLiteral("TESTER"), QDateTime::currentDateTime(),
                          r.pageSizeMm(), r.pageCount()});
}

} // namespace

class tst_zrptsel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void archiveOutput_leavesOneFileAndJob_andReopensTheSamePages();
    void archiveOutput_refusesValuesTheJobCannotTake();
    void archiveOutput_emptyFolderFallsBackToTemp();
    void jobList_showsOnlyTheUsersOwnJobsBelowLevel99();
    void printAll_printsOnlyUnprintedJobsAndMarksThem();
    void purge_deletesOlderUnkeptJobsAndTheirFiles();
    void purge_withoutKeepingPeriodDeletesNothing();
    void delete_removesOnlyArchivesInTheOutputFolder();
    void defaults_skipInvisibleControls();
    void remarks_rangeAndOrder();
    void remarks_memoPrintsAsWideAsOnScreen();

private:
    // Inserts one job row directly, bypassing the centre. Printed and keeping flags default to N,
    // so a plain call makes an unprinted job that a purge may remove.
    void addJob(const QString &file, const QString &owner, int daysAgo,
                const QString &printed = QStringLiteral("N"), const QString &keeping = QStringLiteral("N"));
    // Counts job rows, optionally narrowed by a where clause that is appended verbatim.
    int jobCount(const QString &where = QString()) const;

    ScreenSession m_s;
    std::unique_ptr<QTemporaryDir> m_out, m_print;
    QList<std::unique_ptr<TBandReport>> m_previewed;
    QList<QImage> m_previewImages;
    // Set by the memo width test, which reads word positions out of this PDF, and cleared again in
    // init.
    QString m_previewPdf; // when set, the preview's pages also go into this PDF
};

void tst_zrptsel::init()
{
    // A session that fails to start aborts the test here, before any global setting is changed.
    QVERIFY(m_s.start());
    register_framework_forms();
    // New temporary folders for every test, so archives and printed files from earlier tests are
    // never counted.
    m_out = std::make_unique<QTemporaryDir>();
    m_print = std::make_unique<QTemporaryDir>();
    rvglobal1().setRptOutputPath(m_out->path());
    rvglobal1().setUserLevel(10);
    set_report_print_folder(m_print->path());
    m_previewImages.clear();
    m_previewPdf.clear();
    // Replaces the on-screen preview: every page is rendered into m_previewImages, and when
    // m_previewPdf is set the same pages are also written to that PDF.
    set_report_preview_handler([this](TReportPages &pages, const TReportPreviewOptions &) {
        for (int p = 0; p < pages.pageCount(); ++p)
            m_previewImages << render_report_page(pages, p, 100);
        if (!m_previewPdf.isEmpty())
            write_report_pdf(pages, m_previewPdf, QStringLiteral("preview"));
    });
    // the session's user, made by the test session (a super user there); users are written as the owner,
    // as user maintenance would: at level 10 the session's user may not
    QCOMPARE(m_s.owner(QStringLiteral("update rv_usr set name = 'Tester', levelno = 10, status = 'O' "
                                      "where userid = 'TESTER'")),
             QString());
    // A second active user at the same level 10, whose jobs must stay hidden from TESTER until the
    // level is raised to 99.
    QCOMPARE(m_s.owner(QStringLiteral("insert into rv_usr (userid, name, levelno, status) "
                                      "values ('OTHER', 'Other', 10, 'O')")),
             QString());
}

void tst_zrptsel::cleanup()
{
    // Removes the handler before the session stops, because the lambda captures this test object.
    set_report_preview_handler(nullptr);
    set_report_print_folder(QString());
    // Drops any injected question handler, so the next test sees the centre's real message box
    // again.
    Tfrm_zrptsel::setDialogs({});
    m_s.stop<Tfrm_zrptsel>();
}

void tst_zrptsel::addJob(const QString &file, const QString &owner, int daysAgo, const QString &printed,
                         const QString &keeping)
{
    // The chained arg calls fill %1 with the path and %2 with the day count, then %3, %4 and %5
    // with printed, owner and keeping. A call with 40 days writes a JobDate of now minus 40 days.
    m_s.exec(QStringLiteral(
                 "insert into rv_rptjob (OutputPath, JobDate, ReportID, Description, TotalPage, PrintFlag, "
                 "Owner, Keeping) values ('%1', current_timestamp - %2, 'T', 'job', 1, '%3', '%4', '%5')")
                 .arg(file)
                 .arg(daysAgo)
                 .arg(printed, owner, keeping));
}

int tst_zrptsel::jobCount(const QString &where) const
{
    return m_s.scalar(QStringLiteral("select count(*) from rv_rptjob ") + where).toInt();
}

void tst_zrptsel::archiveOutput_leavesOneFileAndJob_andReopensTheSamePages()
{
    for (int i = 1; i <= 3; ++i)
        m_s.exec(
            QStringLiteral(
                "insert into rv_remark (remarkid, description, contentwidth, remarkcontent, linelimit, "
                "remarkfontname, remarkfontsize) values ('R%1', 'Remark %1', 200, 'Content of remark %1', "
                "5, '', 9)")
                .arg(i));
    // Three remarks with content, run as an archive file with the final flag set to true. The run
    // must leave exactly one .raf and one job row behind.
    run_report_centre(QStringLiteral("ZRMKMAS1"), QString(), rdArchiveFile, true);
    const QStringList files = archives(m_out->path());
    QCOMPARE(files.size(), 1);
    // The job row stores the path with native separators, so the expected path is converted the
    // same way before it is compared.
    const QString file = QDir::toNativeSeparators(QDir(m_out->path()).filePath(files.first()));
    QCOMPARE(jobCount(), 1);
    QCOMPARE(m_s.scalar(QStringLiteral("select outputpath from rv_rptjob")), file);
    // The concatenated columns expect report id ZRMKMAS1, printed N, keeping N, owner TESTER and
    // one page.
    QCOMPARE(
        m_s.scalar(QStringLiteral("select reportid||printflag||keeping||owner||totalpage from rv_rptjob")),
        QStringLiteral("ZRMKMAS1NNTESTER1"));

    // the same report on the screen draws the pages the archive holds
    run_report_centre(QStringLiteral("ZRMKMAS1"), QString(), rdScreen, true);
    QCOMPARE(m_previewImages.size(), 1);
    std::unique_ptr<TReportArchive> archive = TReportArchive::open(file);
    QCOMPARE(archive->pageCount(), 1);
    // Both images are rendered with the same argument, so a page that matches the archive differs
    // only by the few changed digits.
    const double diff =
        rptsel_image_difference(render_report_page(*archive, 0, 100), m_previewImages.first());
    // only the print time's seconds may differ between the two runs
    QVERIFY2(diff < 0.006, qPrintable(QString::number(diff)));
    // Some pixels must differ from a fresh image of the same size, so the archived page cannot
    // pass the first comparison by holding no drawing at all.
    QVERIFY(rptsel_image_difference(render_report_page(*archive, 0, 100),
                                    QImage(m_previewImages.first().size(), QImage::Format_RGB32))
            > 0.0);
}

void tst_zrptsel::archiveOutput_refusesValuesTheJobCannotTake()
{
    // An owner code longer than the job row's Owner column accepts. Storing the job must fail, and
    // the archive written for it must not be left behind.
    rvglobal1().setUserCode(QStringLiteral("AVERYLONGUSERCODE"));
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->LoadReport(QStringLiteral("ZRMKMAS1"));
    centre->ComboOutput->setCurrentIndex(rdArchiveFile);
    try {
        centre->btn_processClick();
        QFAIL("an archive whose job row cannot be stored was kept");
    } catch (const AppError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("Owner")), qPrintable(e.message()));
    }
    QVERIFY(archives(m_out->path()).isEmpty());
    QCOMPARE(jobCount(), 0);
    // The finished message still appears in the status bar after the job row is refused.
    QVERIFY(centre->statusText(Tfrm_zform::PanelMsg).startsWith(QStringLiteral("报表完成, 用时 = ")));
}

void tst_zrptsel::archiveOutput_emptyFolderFallsBackToTemp()
{
    // With no output folder configured, SetOutputDevice must still give an archive path, and it
    // must sit in the system temp folder.
    rvglobal1().setRptOutputPath(QString());
    Tfrm_zrmkmas1 *report = make_form<Tfrm_zrmkmas1>();
    std::unique_ptr<Tfrm_zrmkmas1> guard(report);
    report->SetOutputDevice(rdArchiveFile);
    // ArchiveFile may hold native separators, so it is converted before its folder is compared
    // with the temp path.
    QCOMPARE(QFileInfo(QDir::fromNativeSeparators(report->ArchiveFile)).absolutePath(),
             QFileInfo(QDir::tempPath()).absoluteFilePath());
    QVERIFY(report->ArchiveFile.endsWith(QStringLiteral(".raf")));
}

void tst_zrptsel::jobList_showsOnlyTheUsersOwnJobsBelowLevel99()
{
    addJob(QStringLiteral("/nowhere/a.raf"), QStringLiteral("TESTER"), 1);
    addJob(QStringLiteral("/nowhere/b.raf"), QStringLiteral("OTHER"), 1);
    addJob(QStringLiteral("/nowhere/c.raf"), QStringLiteral("OTHER"), 2);
    {
        std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
        // At level 10 the owner list holds only the session's own user, and it is preselected.
        QCOMPARE(centre->comboOwner->count(), 1);
        QCOMPARE(centre->comboOwner->currentText(), QStringLiteral("TESTER"));
        centre->show();
        // Showing the centre opens on the job output page with TESTER's single job loaded.
        QCOMPARE(centre->PageControl->currentWidget(), centre->page_joboutput);
        QCOMPARE(centre->ds_master->RecordCount(), 1);
        QCOMPARE(centre->ds_master->FieldByName(QStringLiteral("OUTPUTPATH"))->asString(),
                 QStringLiteral("/nowhere/a.raf"));
        // with a list, every job button; F1, F5, F7 always
        QVERIFY(centre->btn_view->isEnabled() && centre->btn_email->isEnabled());
    }
    rvglobal1().setUserLevel(99);
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    // At level 99 the owner list holds every user whose status is not X, read from the same table.
    QCOMPARE(centre->comboOwner->count(),
             m_s.scalar(QStringLiteral("select count(*) from rv_usr where status<>'X'")).toInt());
    QVERIFY(centre->comboOwner->findText(QStringLiteral("OTHER")) >= 0);
    QCOMPARE(centre->comboOwner->currentText(), QStringLiteral("TESTER"));
    centre->comboOwner->setCurrentIndex(centre->comboOwner->findText(QStringLiteral("OTHER")));
    // Jobstatus index 1 shows both of OTHER's jobs and index 2 shows neither. The test relies only
    // on these counts and not on what each index means.
    centre->comboJobstatus->setCurrentIndex(1);
    centre->OpenJobList();
    QCOMPARE(centre->ds_master->RecordCount(), 2);
    centre->comboJobstatus->setCurrentIndex(2);
    centre->OpenJobList();
    QCOMPARE(centre->ds_master->RecordCount(), 0);
    // With an empty list the buttons that act on a job are disabled, while help, purge and the
    // second view button stay enabled.
    QVERIFY(!centre->btn_view->isEnabled() && !centre->btn_report->isEnabled()
            && !centre->btn_delete->isEnabled());
    QVERIFY(centre->btn_help->isEnabled() && centre->btn_deleteall->isEnabled()
            && centre->btn_view2->isEnabled());
}

void tst_zrptsel::printAll_printsOnlyUnprintedJobsAndMarksThem()
{
    const QDir out(m_out->path());
    const QStringList texts = {QStringLiteral("FIRSTJOB"), QStringLiteral("SECONDJOB"),
                               QStringLiteral("DONEJOB")};
    for (int i = 0; i < 3; ++i) {
        const QString file = out.filePath(QStringLiteral("%1.raf").arg(i));
        write_job_file(file, texts[i]);
        // Jobs 0 and 1 are unprinted and job 2 is already marked printed. Each is dated i days
        // back.
        addJob(file, QStringLiteral("TESTER"), i, i == 2 ? QStringLiteral("Y") : QStringLiteral("N"));
    }
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->OpenJobList();
    // The centre's own question opens over the centre and stays above it; Esc answers Abort.
    QWidget *owner = nullptr;
    QString asked;
    // A zero timer fires inside the message box's own event loop, so it finds the box as the
    // active modal widget, records its parent and text, and presses Escape.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        owner = box->parentWidget();
        asked = box->text();
        QTest::keyClick(box, Qt::Key_Escape);
    });
    // The first click uses the real box; Escape answers Abort, so nothing is printed.
    centre->btn_reportClick();
    QCOMPARE(owner, static_cast<QWidget *>(centre.get()));
    QCOMPARE(asked, QStringLiteral("将作业送到打印机"));
    int answer = Tfrm_zrptsel::jpAbort;
    // From here the question is answered by the injected function. Only its first entry is filled,
    // and it returns whatever answer holds at the time.
    Tfrm_zrptsel::setDialogs({[&](const QString &) { return answer; }, {}, {}});
    centre->btn_reportClick();
    // Abort prints nothing and leaves both unprinted jobs marked N.
    QVERIFY(QDir(m_print->path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(jobCount(QStringLiteral("where printflag='N'")), 2);

    // All prints only the two unprinted jobs, one file each, and marks both printed.
    answer = Tfrm_zrptsel::jpAll;
    centre->btn_reportClick();
    const QStringList printed = QDir(m_print->path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(printed.size(), 2);
    QCOMPARE(jobCount(QStringLiteral("where printflag='N'")), 0);
    // The text check runs only where pdftotext is installed. The already printed DONEJOB text must
    // be absent from every output.
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        QString all;
        for (const QString &pdf : printed) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QDir(m_print->path()).filePath(pdf), QStringLiteral("-")});
            p.waitForFinished();
            all += QString::fromUtf8(p.readAllStandardOutput());
        }
        QVERIFY(all.contains(texts[0]) && all.contains(texts[1]));
        QVERIFY(!all.contains(texts[2]));
    }

    // A job another workstation removed after this list showed it, its file left behind: it prints, the
    // mark is refused in this screen's English, and the list no longer offers the job.
    const QString gone = out.filePath(QStringLiteral("gone.raf"));
    // Dated today and unprinted, so Yes prints it before the centre tries to mark it.
    write_job_file(gone, QStringLiteral("GONEJOB"));
    addJob(gone, QStringLiteral("TESTER"), 0);
    centre->OpenJobList();
    QCOMPARE(centre->ds_master->RecordCount(), 4);
    QVERIFY(centre->ds_master->Locate(QStringLiteral("OUTPUTPATH"), gone));
    // The row disappears after the list has loaded, so the centre's marking update finds nothing
    // to change.
    m_s.exec(QStringLiteral("delete from rv_rptjob where outputpath='%1'").arg(gone));
    answer = Tfrm_zrptsel::jpYes;
    QCOMPARE(raised_message([&] { centre->btn_reportClick(); }), row_changed_message_english());
    // Three files are now in the print folder: the two earlier ones and this job's, printed before
    // the mark was refused.
    QCOMPARE(QDir(m_print->path()).entryList(QDir::Files).size(), 3);
    // The list has been read again, leaving only the three remaining jobs.
    QCOMPARE(centre->ds_master->RecordCount(), 3);
    QVERIFY(!centre->ds_master->Locate(QStringLiteral("OUTPUTPATH"), gone));
}

void tst_zrptsel::purge_deletesOlderUnkeptJobsAndTheirFiles()
{
    // the setup wizard's work, written as the owner: the session's user is of level 10
    QCOMPARE(m_s.owner(QStringLiteral("update setup set keepjobday=30")), QString());
    const QDir out(m_out->path());
    const QString oldJob = out.filePath(QStringLiteral("old.raf")),
                  keptJob = out.filePath(QStringLiteral("kept.raf")),
                  newJob = out.filePath(QStringLiteral("new.raf"));
    for (const QString &f : {oldJob, keptJob, newJob})
        write_job_file(f, QStringLiteral("job"));
    // With keepjobday 30: a 40-day job is purged, a 40-day job marked keeping Y is spared, and a
    // 5-day job is too new to go.
    addJob(oldJob, QStringLiteral("TESTER"), 40);
    addJob(keptJob, QStringLiteral("TESTER"), 40, QStringLiteral("N"), QStringLiteral("Y"));
    addJob(newJob, QStringLiteral("TESTER"), 5);
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->OpenJobList();
    m_s.boxes->clear();
    centre->btn_deleteallClick();
    // The first box shown names the cut-off as today minus 30 days in MM/dd/yyyy form.
    QCOMPARE(m_s.boxes->shown().first().text,
             QStringLiteral("删除过期作业 <= '%1'")
                 .arg(QDate::currentDate().addDays(-30).toString(QStringLiteral("MM/dd/yyyy"))));
    QVERIFY(!QFile::exists(oldJob));
    QVERIFY(QFile::exists(keptJob) && QFile::exists(newJob));
    // Only the old job's row and file are gone, and the open list is refreshed to the two that
    // remain.
    QCOMPARE(jobCount(), 2);
    QCOMPARE(jobCount(QStringLiteral("where outputpath='%1'").arg(oldJob)), 0);
    QCOMPARE(centre->ds_master->RecordCount(), 2);
}

void tst_zrptsel::purge_withoutKeepingPeriodDeletesNothing()
{
    // the setup wizard's work, written as the owner: the session's user is of level 10
    QCOMPARE(m_s.owner(QStringLiteral("update setup set keepjobday=null")), QString());
    const QString file = QDir(m_out->path()).filePath(QStringLiteral("any.raf"));
    write_job_file(file, QStringLiteral("job"));
    addJob(file, QStringLiteral("TESTER"), 400);
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    m_s.boxes->clear();
    centre->btn_deleteallClick();
    QVERIFY(m_s.boxes->last_text().contains(QStringLiteral("不删除任何作业")));
    QVERIFY(QFile::exists(file));
    QCOMPARE(jobCount(), 1);
}

void tst_zrptsel::delete_removesOnlyArchivesInTheOutputFolder()
{
    QTemporaryDir elsewhere;
    const QString outside = QDir(elsewhere.path()).filePath(QStringLiteral("outside.raf"));
    // Points into the output folder and then climbs out of it with ../ to the same outside file.
    // The archive still resolves outside, so it must survive.
    const QString sneaky = QDir(m_out->path())
                               .filePath(QStringLiteral("../") + QFileInfo(elsewhere.path()).fileName()
                                         + QStringLiteral("/outside.raf"));
    const QString notArchive = QDir(m_out->path()).filePath(QStringLiteral("keep.txt"));
    write_job_file(outside, QStringLiteral("job"));
    // An empty non-archive file inside the output folder. Its job row may go, but the file must
    // stay.
    QFile(notArchive).open(QIODevice::WriteOnly);
    // Upper-case extension: the file is still deleted, so the extension check is not case
    // sensitive.
    const QString inside = QDir(m_out->path()).filePath(QStringLiteral("INSIDE.RAF"));
    write_job_file(inside, QStringLiteral("job"));
    // One job at a time in a fresh centre. Every delete removes the job row, whatever happens to
    // the file.
    for (const QString &path : {sneaky, notArchive, inside}) {
        addJob(path, QStringLiteral("TESTER"), 1);
        std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
        centre->OpenJobList();
        centre->btn_deleteClick();
        QCOMPARE(jobCount(), 0);
    }
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(notArchive));
    QVERIFY(!QFile::exists(inside));

    // A job another workstation removed after this list showed it: the clerk is told so, in this screen's
    // English, instead of nothing.
    addJob(notArchive, QStringLiteral("TESTER"), 1);
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->OpenJobList();
    // The row is removed behind the open list, so the centre's delete finds no row to remove.
    m_s.exec(QStringLiteral("delete from rv_rptjob"));
    QCOMPARE(raised_message([&] { centre->btn_deleteClick(); }), row_changed_message_english());
    // the list read again: the job is gone from it, and nothing is left to delete
    QCOMPARE(centre->ds_master->RecordCount(), 0);
    QVERIFY(!centre->btn_delete->isEnabled());
}

void tst_zrptsel::defaults_skipInvisibleControls()
{
    const QString ini = default_ini_path();
    // Both range edits get saved defaults. Only the visible one may take its value.
    ini_write(ini, QStringLiteral("ZRMKMAS1"), QStringLiteral("EditFromRemarkID"), QStringLiteral("AAA"));
    ini_write(ini, QStringLiteral("ZRMKMAS1"), QStringLiteral("EditToRemarkID"), QStringLiteral("ZZZ"));
    std::unique_ptr<Tfrm_zrmkmas1> report(make_form<Tfrm_zrmkmas1>());
    report->EditToRemarkID->hide();
    report->LoadDefaultParams();
    QCOMPARE(report->EditFromRemarkID->text(), QStringLiteral("AAA"));
    // The hidden To edit stays empty even though the ini file holds ZZZ for it.
    QCOMPARE(report->EditToRemarkID->text(), QString());
    report->EditToRemarkID->show();
    report->LoadDefaultParams();
    QCOMPARE(report->EditToRemarkID->text(), QStringLiteral("ZZZ"));
}

void tst_zrptsel::remarks_rangeAndOrder()
{
    // Inserted out of order, so the results below show the selection's own sort by remark id.
    for (const char *id : {"B2", "A1", "C3"})
        m_s.exec(QStringLiteral("insert into rv_remark (remarkid, description) values ('%1', 'x')")
                     .arg(QLatin1String(id)));
    std::unique_ptr<Tfrm_zrmkmas1> report(make_form<Tfrm_zrmkmas1>());
    report->LoadDefaultParams();
    const struct
    {
        const char *from, *to, *rows;
    } cases[] = {{"", "", "A1,B2,C3"}, {"B2", "", "B2"}, {"A1", "B2", "A1,B2"}};
    for (const auto &c : cases) {
        report->EditFromRemarkID->setText(QLatin1String(c.from));
        report->EditToRemarkID->setText(QLatin1String(c.to));
        report->select_data();
        QStringList ids;
        // Reads REMARKID row by row through its field index, following the dataset's order.
        for (int r = 0; r < report->ds_master->RecordCount(); ++r)
            ids << report->ds_master
                       ->FieldValue(r, report->ds_master->FieldByName(QStringLiteral("REMARKID"))->Index())
                       .toString();
        QCOMPARE(ids.join(QLatin1Char(',')), QLatin1String(c.rows));
    }
    // From above To is an inverted range, which check_data refuses before any selection runs.
    report->EditFromRemarkID->setText(QStringLiteral("C3"));
    report->EditToRemarkID->setText(QStringLiteral("A1"));
    try {
        report->check_data();
        QFAIL("an inverted range was accepted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QStringLiteral("Input Range Error!"));
    }
}

void tst_zrptsel::remarks_memoPrintsAsWideAsOnScreen()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // One memo of 40 space-separated mw words, 96 pixels wide, long enough to wrap inside the
    // memo's width.
    m_s.exec(QStringLiteral(
                 "insert into rv_remark (remarkid, description, contentwidth, remarkcontent, linelimit, "
                 "remarkfontname, remarkfontsize) values ('M1', 'memo', 96, '%1', 5, '', 9)")
                 .arg(QStringLiteral("mw ").repeated(40).trimmed()));
    // The preview handler writes the on-screen pages to this PDF, so the screen layout is what
    // gets measured.
    m_previewPdf = m_out->filePath(QStringLiteral("remarks.pdf"));
    run_report_centre(QStringLiteral("ZRMKMAS1"), QString(), rdScreen, true);
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), m_previewPdf, QStringLiteral("-")});
    p.waitForFinished();
    const QString boxes = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext -bbox prints one box per word. The pattern captures the xMin and xMax of each mw
    // word.
    const QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">mw<"));
    // left starts far to the right and right at zero, so the first match sets both. count counts
    // every match, and the test expects all 40 words.
    double left = 1e9, right = 0;
    int count = 0;
    for (auto it = word.globalMatch(boxes); it.hasNext(); ++count) {
        const auto m = it.next();
        left = std::min(left, m.captured(1).toDouble());
        right = std::max(right, m.captured(2).toDouble());
    }
    QCOMPARE(count, 40);
    // 96 screen pixels are an inch: 72 points from the memo's left edge, the words wrapped inside it
    const double memoLeft = (12 + 31) / 25.4 * 72;
    QVERIFY2(left >= memoLeft - 0.5 && left <= memoLeft + 2, qPrintable(QString::number(left - memoLeft)));
    // The rightmost word must end inside the 72-point width (half a point of slack) and reach at
    // least 60 points in, so the words fill the memo's width rather than a narrower one.
    QVERIFY2(right <= memoLeft + 72 + 0.5 && right >= memoLeft + 60,
             qPrintable(QString::number(right - memoLeft)));
}

QTEST_MAIN(tst_zrptsel)
#include "tst_zrptsel.moc"
