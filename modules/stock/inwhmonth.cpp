/*
 * Monthly receipts report screen. Year and month lists replace the hidden date range, and querySql
 * builds the statement from them and the two vendor filters. afterQuery records the period as
 * "yyyy.mm" and enables printing and export only when rows came back. Printing reads the template,
 * fills its variables through frxReport_masterGetValue, binds FastRptMaster and shows a preview. A
 * click on a column title alternates the sort direction.
 */
#include "modules/stock/inwhmonth.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/dm/dm_master1.h"
#include "dataaccess/routines/message_box.h"
#include "framework/kwedits.h"
#include "framework/report_output.h"
#include "framework/report_template.h"
#include "modules/stock/stock_query_rules.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

Tfrm_inwhmonth::Tfrm_inwhmonth(QWidget *parent)
    : Tfrm_zreport_screen(inwhmonth_definition(), parent)
{
    // the period is a business month picked from lists, never a free date range
    FromBookDate->hide();
    ToBookDate->hide();
    FromBookDate->setDate(QDate::currentDate());
    ToBookDate->setDate(QDate::currentDate());
    CBox_Year = control("CBox_Year", new QComboBox(P_input));
    CBox_Month = control("CBox_Month", new QComboBox(P_input));
    // Months are "01" to "12", so index month - 1 selects a month in FormCreate.
    for (int m = 1; m <= 12; ++m)
        CBox_Month->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    Edit_VendorID = edit("Edit_VendorID");
    Edit_VendorName = edit("Edit_VendorName");
    btn_PrintRpt = printButton("打印", [this] { btn_PrintRptClick(); });
    // the export follows the print button: only with rows
    btn_Export = button("导出到Excel", [this] { btn_DataToExcelClick(); });
    btn_Export->setObjectName(QStringLiteral("btn_DataToExcel"));
    btn_Export->setEnabled(false);
    criteriaRow({"年份", CBox_Year, "月份", CBox_Month});
    criteriaRow({"供应商编号 , 名称", Edit_VendorID, nullptr, Edit_VendorName});
    criteriaStrip({btn_Query, btn_PrintRpt, btn_Export});
    FastRptMaster = table();
    FastRptMaster->setObjectName(QStringLiteral("FastRptMaster"));
}

void Tfrm_inwhmonth::FormCreate()
{
    Tfrm_zreport_screen::FormCreate();
    const QDate today = QDate::currentDate();
    CBox_Month->setCurrentIndex(today.month() - 1);
    CBox_Year->clear();
    // Years run from 20 before to 2 after the current year, 23 entries, with the current year
    // selected.
    for (int y = today.year() - 20; y <= today.year() + 2; ++y)
        CBox_Year->addItem(QString::number(y));
    CBox_Year->setCurrentText(QString::number(today.year()));
    setWindowTitle(definition().ReportName);
    PanelRptName->setText(definition().ReportName);
}

QString Tfrm_inwhmonth::querySql() const
{
    // The trimmed combo texts are read as integers, so "03" gives 3.
    return inwhmonth_sql(CBox_Year->currentText().trimmed().toInt(),
                         CBox_Month->currentText().trimmed().toInt(), Edit_VendorID->text(),
                         Edit_VendorName->text());
}

void Tfrm_inwhmonth::afterQuery()
{
    // The period is taken at query time, so changing the lists afterwards does not change what is
    // printed until the next query.
    PeriodText = CBox_Year->currentText().trimmed() + QLatin1Char('.') + CBox_Month->currentText().trimmed();
    const bool rows = FastRptMaster->RecordCount() > 0;
    btn_PrintRpt->setEnabled(rows);
    btn_Export->setEnabled(rows);
}

void Tfrm_inwhmonth::Grid_MasterTitleClick(const QString &fieldName)
{
    if (!FastRptMaster->Active())
        return;
    // descending as stored, ascending without regard to letter case
    if (m_sortDescending)
        FastRptMaster->SortBy(fieldName, Qt::DescendingOrder);
    else
        FastRptMaster->SortBy(fieldName, Qt::AscendingOrder, Qt::CaseInsensitive);
    m_sortDescending = !m_sortDescending;
}

QString Tfrm_inwhmonth::templatePath() const
{
    // An empty template folder uses the standard template path; otherwise the file is FormID()
    // plus ".fr3" in that folder.
    return m_templateFolder.isEmpty() ? report_template_path(FormID())
                                      : QDir(m_templateFolder).filePath(FormID() + QStringLiteral(".fr3"));
}

QString Tfrm_inwhmonth::frxReport_masterGetValue(const QString &name) const
{
    // Names match after trimming and upper-casing, so "vbedate " finds VBEDATE.
    const QString n = name.trimmed().toUpper();
    if (n == QLatin1String("VBEDATE"))
        return inwhmonth_period_text(PeriodText);
    if (n == QLatin1String("VUSERNAME"))
        return dm_master1 ? dm_master1->UserName : QString();
    return QString();
}

void Tfrm_inwhmonth::btn_PrintRptClick()
{
    const QString path = templatePath();
    // When the template file is missing, an error naming the path is shown and nothing is printed.
    if (!QFileInfo::exists(path)) {
        show_message_kind(QStringLiteral("错误:找不到报表文件 (") + QDir::toNativeSeparators(path)
                              + QStringLiteral(")! "),
                          mkError);
        return;
    }
    // The report is reset before every print, so nothing from an earlier template carries over.
    m_report = TBandReport{};
    read_report_template(path, report_template_password(), m_report);
    fill_report_variables(m_report, [this](const QString &name) { return frxReport_masterGetValue(name); });
    m_report.DataSet = FastRptMaster;
    m_report.DocumentName = definition().ReportName;
    m_report.Prepare();
    TReportPreviewOptions options;
    options.Caption = definition().ReportName;
    show_report_preview(m_report, options, this);
}

#include "moc_inwhmonth.cpp"
