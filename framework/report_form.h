#pragma once

#include "framework/report_engine.h"
#include "framework/zform.h"

#include <QDateTime>
#include <QList>
#include <QVariant>

class QLabel;
class QProgressBar;
class QStatusBar;
class TdbOClientDataset;

// Report parameters: element i (from 1) belongs to the input control of tab order i - 1; it is held in
// a QVariantList at index i - 1.
using TReportParams = QVariantList;

// Output devices of a report run.
enum TReportDevice { rdScreen = 0, rdPrinter = 1, rdPrinterDialog = 2, rdArchiveFile = 3 };

// What both families of report forms share (Tfrm_zreport with its preparation component and the older
// Tfrm_zrpt): the input panel, the report-name panel with the busy indicator, the report, the output
// device, the run times, the parameter defaults and the output job of an archived run. The report
// centre drives them through this interface.
class TReportForm : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit TReportForm(QWidget *parent = nullptr);

    QWidget *PanelInputArea = nullptr;
    QLabel *PanelRptName = nullptr;
    QProgressBar *ani_process = nullptr;
    TBandReport pplist;
    TdbOClientDataset *ds_master = nullptr;

    QString KeyValue;
    int OutputDevice = rdScreen;
    QString ReportPrinter;
    QString ArchiveFile; // the ".raf" of device 3
    QDateTime StartTime, EndTime;
    int LastPageCount = 0;

    virtual void RunReport() = 0;
    void SetOutputDevice(int device);
    void SetReportPrinter(const QString &name);
    qint64 ElapsedTime() const; // milliseconds
    void LoadDefaultParams();
    void ApplyIniDefaults(TReportParams &params);
    void ApplyParams(const TReportParams &params);
    void AddReportJob();

    // A key pressed in the report form while the report centre holds it, before the centre's own keys (Enter
    // runs the report there); a form that takes the key sets it to 0.
    virtual void ReportKeyDown(int &key, Qt::KeyboardModifiers shift)
    {
        Q_UNUSED(key);
        Q_UNUSED(shift);
    }

    virtual void SetDefaultScreenParm(TReportParams &Params) { Q_UNUSED(Params); }
    virtual void SetScreenParm(const TReportParams &Params) { Q_UNUSED(Params); }

    // The input controls in tab order: control k gets parameter element k + 1.
    const QList<QWidget *> &inputControls() const { return m_inputs; }

    // Sends a laid-out report to the output device: the preview, a printer or the archive with its job.
    void PrintReport(TBandReport &report, bool fitWidth = true);

protected:
    void FormCreate() override;
    // Places a control on the input panel; the order of the calls is the tab order. A hidden control takes
    // no saved default, unless the report marks it as set through its saved defaults alone.
    void addInput(QWidget *control, bool defaultWhenHidden = false);
    // After printer output (Tfrm_zreport runs its document statement there).
    virtual void AfterPrinterOutput() {}
    // Runs body between the busy indicator and the run times, restoring both also on failure.
    void runTimed(const std::function<void()> &body);

private:
    QList<QWidget *> m_inputs;
    QList<QWidget *> m_defaultWhenHidden;
};

// The report output folder: RptOutputPath, or the system's temp folder when that is empty.
QString report_output_folder();
// Deletes an archive file only when it is a ".raf" file inside the report output folder; false otherwise.
bool remove_report_archive(const QString &fileName);
