#pragma once

#include "framework/zreport_screen.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// "入仓按月分类报表": per business month (the 21st of the month before to the 20th) and vendor the
// amount received and the sales amount of that vendor's goods; printed through the report template
// rptfiles/INWHMONTH.fr3 with the period (VBEDATE) and the user (VUSERNAME); printing and the export
// only when there are rows.
class Tfrm_inwhmonth : public Tfrm_zreport_screen
{
    Q_OBJECT
public:
    explicit Tfrm_inwhmonth(QWidget *parent = nullptr);

    QComboBox *CBox_Year = nullptr, *CBox_Month = nullptr;
    QLineEdit *Edit_VendorID = nullptr, *Edit_VendorName = nullptr;
    QPushButton *btn_PrintRpt = nullptr, *btn_Export = nullptr;
    TdbOClientDataset *FastRptMaster = nullptr;
    QString PeriodText; // "yyyy.mm" of the last query

    void btn_PrintRptClick() override;
    void Grid_MasterTitleClick(const QString &fieldName) override;
    // A template variable while the report runs; a null string for names the screen does not know.
    QString frxReport_masterGetValue(const QString &name) const;
    // Where the template is read from (tests point it elsewhere).
    QString templatePath() const;
    void setTemplateFolder(const QString &folder) { m_templateFolder = folder; }

protected:
    void FormCreate() override;
    QString querySql() const override;
    void afterQuery() override;

private:
    TBandReport m_report;
    QString m_templateFolder;
    bool m_sortDescending = true;
};
