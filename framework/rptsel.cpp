/*
 * Shows a report centre form that keeps only its report page in view, and two launchers that load
 * a report with a key value into it. One launcher sets the output and either processes the report
 * at once or shows the form modally; the other only shows it. Registration makes three form
 * classes creatable by name and gives the list screens these launchers.
 */
#include "framework/rptsel.h"

#include "framework/form_registry.h"
#include "framework/ui_language.h"
#include "framework/zlst.h"
#include "framework/zlst_n.h"
#include "framework/zrmkmas1.h"

#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

Tfrm_rptsel::Tfrm_rptsel(QWidget *parent)
    : Tfrm_zrptsel(parent)
{
    setWindowTitle(
        caption_by_language(QStringLiteral("Report Management Center"), QStringLiteral("报表管理中心")));
}

void Tfrm_rptsel::FormCreate()
{
    // The base setup runs first; the hiding and the tab text below are applied on top of it.
    Tfrm_zrptsel::FormCreate();
    PanelSetup->hide();
    PanelPrinter->hide();
    PageControl->setTabText(PageControl->indexOf(page_report), QStringLiteral("报表( Report )"));
    // With the tab bar hidden, the user cannot switch away from the report page.
    PageControl->tabBar()->hide();
}

void run_report_centre(const QString &reportId, const QString &keyValue, int output, bool runAtOnce)
{
    // The form is deleted when the launcher returns, after either processing or the modal run.
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->LoadReport(reportId, {}, keyValue);
    centre->ComboOutput->setCurrentIndex(output);
    if (runAtOnce)
        centre->btn_processClick();
    else
        centre->exec();
}

void open_report_centre(const QString &reportId, const QString &keyValue)
{
    std::unique_ptr<Tfrm_rptsel> centre(make_form<Tfrm_rptsel>());
    centre->LoadReport(reportId, {}, keyValue);
    centre->exec();
}

void register_report_centre()
{
    register_form_class<Tfrm_rptsel>(QStringLiteral("Tfrm_rptsel"));
    register_form_class<Tfrm_zrptsel>(QStringLiteral("Tfrm_zrptsel"));
    register_form_class<Tfrm_zrmkmas1>(QStringLiteral("Tfrm_zrmkmas1"));
    // Tfrm_zlst screens get the launcher that can choose the output and process directly;
    // Tfrm_zlst_n screens only open the centre.
    Tfrm_zlst::setReportCentre(&run_report_centre);
    Tfrm_zlst_n::setReportLauncher(
        [](const QString &reportId, const QString &key) { open_report_centre(reportId, key); });
}

#include "moc_rptsel.cpp"
