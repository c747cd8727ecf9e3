#pragma once

#include "framework/report_form.h"
#include "framework/zform.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QTabWidget;
class TKWDBGrid;
class TdbOClientDataset;

// "Report Explorer": runs the report form it embeds on the chosen output, and lists the archived runs
// (table RV_RPTJOB) on its Output Job page to view, print, delete, purge, copy and mail them.
class Tfrm_zrptsel : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zrptsel(QWidget *parent = nullptr);
    ~Tfrm_zrptsel() override;

    // Questions the job functions ask beyond a yes/no box; tests answer them here.
    enum JobPrintAnswer { jpAbort = 0, jpYes = 1, jpAll = 2 };
    struct Dialogs
    {
        std::function<int(const QString &question)> askPrintJobs;
        // nullopt-like: an empty string means cancelled
        std::function<QString(const QString &title, const QString &prompt)> askText;
        std::function<QString()> askArchiveFile;
    };
    static void setDialogs(const Dialogs &dialogs);

    QTabWidget *PageControl = nullptr;
    QWidget *page_report = nullptr;
    QWidget *page_joboutput = nullptr;
    QWidget *rptform = nullptr;
    QWidget *PanelSetup = nullptr;
    QWidget *PanelPrinter = nullptr;
    QComboBox *ComboOutput = nullptr;
    QComboBox *ComboPrinter = nullptr;
    QCheckBox *CheckCompanyName = nullptr;
    QListWidget *ListGroups = nullptr;
    QListWidget *ListReports = nullptr;
    QPushButton *btn_process = nullptr;
    QPushButton *btn_exit = nullptr;

    QComboBox *comboOwner = nullptr;
    QComboBox *comboJobdate = nullptr;
    QComboBox *comboJobstatus = nullptr;
    TKWDBGrid *Grid_master = nullptr;
    TdbOClientDataset *ds_master = nullptr;
    QPushButton *btn_help = nullptr, *btn_view = nullptr, *btn_report = nullptr, *btn_delete = nullptr,
                *btn_deleteall = nullptr, *btn_copy = nullptr, *btn_view2 = nullptr, *btn_email = nullptr,
                *btn_jobexit = nullptr;

    // Embeds the report form of "Tfrm_" + ReportID with its parameters (its defaults when Params is
    // empty) and key value. Without such a form nothing is embedded and nothing is said.
    void LoadReport(const QString &ReportID, const TReportParams &Params = {}, const QString &KeyValue = {});
    TReportForm *reportForm() const { return m_report; }

    virtual bool FilterReportList(const QString &programId)
    {
        Q_UNUSED(programId);
        return true;
    }

    void btn_processClick();
    // The job list with the chosen filters.
    void OpenJobList();
    void fillJobDates();
    void btn_helpClick();
    void btn_viewClick();
    void btn_reportClick();
    void btn_deleteClick();
    void btn_deleteallClick();
    void btn_copyClick();
    void btn_view2Click();
    void btn_emailClick();

protected:
    void FormCreate() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void FormClose(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QString currentJobFile() const;
    void UpdateJobButtons();
    // Shows an archive on the screen or prints it; a printed job is marked.
    void viewArchive(const QString &fileName, bool markPrinted);
    bool printArchive(const QString &fileName, bool withDialog);
    void markJobPrinted(const QString &fileName);
    void fillOwners();
    void fillReportList();

    QPointer<TReportForm> m_report;
};
