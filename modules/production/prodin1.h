#pragma once

#include "framework/zreport_screen.h"
#include "modules/production/production_reports_rules.h"

class QLineEdit;
class QPushButton;

// "生产入库及原料报表": the production documents of a date range with their materials, listed in a grid and
// printed as the production list (one row per document) or as the list of documents with their
// materials.
class Tfrm_prodin1 : public Tfrm_zreport_screen
{
    Q_OBJECT
public:
    explicit Tfrm_prodin1(QWidget *parent = nullptr);

    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_ItemNOL = nullptr,
              *Edit_CNameL = nullptr;
    QPushButton *btn_ProdPrint = nullptr, *btn_PrintRpt = nullptr;
    TBandReport ppReport_Prod; // the production list, one row per document

    // The base's title, the amounts by the right and the group break on the document number.
    void KWReportInitReport() override;

    void btn_ProdPrintClick();

protected:
    QString querySql() const override;
    void buildReports() override;

private:
    void buildProdReport();
    Prodin1Filter filter() const;

    TdbOClientDataset *m_prodTable = nullptr;
};
