#pragma once

#include "framework/zreport_screen.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "采购进货报表": the receipt lines of a date range, listed in a grid, printed as a list grouped by
// receipt or as receipt notes ("进仓单"), and exported to Excel.
class Tfrm_stockin1 : public Tfrm_zreport_screen
{
    Q_OBJECT
public:
    explicit Tfrm_stockin1(QWidget *parent = nullptr);

    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_VendorID = nullptr,
              *Edit_VendorName = nullptr, *Edit_WHvNo = nullptr, *Edit_PICI = nullptr,
              *Edit_BUYUSER = nullptr;
    QCheckBox *cb_EndDate = nullptr, *CB_SelVtxno = nullptr, *CB_NewPage = nullptr;
    QSpinBox *Edit_AddDay = nullptr;
    QPushButton *btn_PrintRpt = nullptr, *btn_PrintRpt2 = nullptr;
    TBandReport ppReport2; // the receipt note

    // Receipt-note mode on, as the screen opens.
    void SetScreenParm(const TReportParams &Params) override;
    void KWReportInitReport() override;

    void btn_PrintRptClick() override;
    void btn_PrintRpt2Click();
    void CB_SelVtxnoClick();
    void Grid_MasterTitleClick(const QString &fieldName) override;

protected:
    QString querySql() const override;
    void buildReports() override;
    void afterQuery() override;

private:
    void buildNoteReport();

    bool m_sortDescending = true;
};
