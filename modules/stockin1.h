#pragma once

#include "framework/zreport1.h"

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TKWDBGrid;
class TKWDateEdit;
class TdbOClientDataset;

// "采购进货报表": the receipt lines of a date range, listed in a grid, printed as a list grouped by
// receipt or as receipt notes ("进仓单"), and exported to Excel.
class Tfrm_stockin1 : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_stockin1(QWidget *parent = nullptr);

    TKWDateEdit *FromBookDate = nullptr, *ToBookDate = nullptr;
    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_VendorID = nullptr,
              *Edit_VendorName = nullptr, *Edit_WHvNo = nullptr, *Edit_PICI = nullptr, *Edit_BUYUSER = nullptr;
    QCheckBox *cb_EndDate = nullptr, *CB_SelVtxno = nullptr, *CB_NewPage = nullptr;
    QSpinBox *Edit_AddDay = nullptr;
    QPushButton *btn_Query = nullptr, *btn_PrintRpt = nullptr, *btn_DataToExcel = nullptr,
                *btn_PrintRpt2 = nullptr;
    TKWDBGrid *Grid_Master = nullptr;
    TBandReport ppReport2; // the receipt note
    TdbOClientDataset *table() const { return m_table; }

    bool AmountRight = false;

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    // From the report centre: the query (one receipt when a key value was given) and the printed form
    // the screen is set to, receipt notes or the list.
    void ProcessReport() override;
    void KWReportInitReport() override;

    void btn_QueryClick();
    void btn_PrintRptClick();
    void btn_PrintRpt2Click();
    void btn_DataToExcelClick();
    void CB_SelVtxnoClick();
    void Grid_MasterTitleClick(const QString &fieldName);

    // The export's save dialog (the proposed name in, the chosen name out, empty when cancelled).
    using SaveFileAsker = std::function<QString(const QString &proposed)>;
    static void setSaveFileAsker(SaveFileAsker asker);

protected:
    void FormCreate() override;

private:
    void buildListReport();
    void buildNoteReport();
    void applyPaperSetup(TBandReport &report);
    void runQuery(const QString &receiptKey);

    TdbOClientDataset *m_table = nullptr;
    bool m_sortDescending = true;
};
