#pragma once

#include "framework/zreport1.h"

class QLineEdit;
class QPushButton;
class TKWDBGrid;
class TKWDateEdit;
class TdbOClientDataset;

// "生产入库及原料报表": the production documents of a date range with their materials, listed in a grid and
// printed as the production list (one row per document) or as the list of documents with their
// materials.
class Tfrm_prodin1 : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_prodin1(QWidget *parent = nullptr);

    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_ItemNOL = nullptr,
              *Edit_CNameL = nullptr;
    TKWDateEdit *FromBookDate = nullptr, *ToBookDate = nullptr;
    QPushButton *btn_Query = nullptr, *btn_ProdPrint = nullptr, *btn_PrintRpt = nullptr;
    TKWDBGrid *Grid_Master = nullptr;
    TBandReport ppReport_Prod; // the production list, one row per document
    TdbOClientDataset *table() const { return m_table; }
    TdbOClientDataset *prodTable() const { return m_prodTable; }

    bool AmountRight = false;

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    // From the report centre: the query of the filters shown, printed as the documents with materials.
    void ProcessReport() override;
    void KWReportInitReport() override;

    void btn_QueryClick();
    void btn_ProdPrintClick();
    void btn_PrintRptClick();

protected:
    void FormCreate() override;

private:
    void buildListReport();
    void buildProdReport();
    void checkDates() const;

    TdbOClientDataset *m_table = nullptr;
    TdbOClientDataset *m_prodTable = nullptr;
};
