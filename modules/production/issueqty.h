#pragma once

#include "framework/zreport1.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TKWDBGrid;
class TKWDateEdit;
class TdbOClientDataset;

// "生产库存查询": the material issue lines of a date range with what production receipts used of them and
// what is still available to them. From the report centre the lines shown are printed as a list.
class Tfrm_issueqty : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_issueqty(QWidget *parent = nullptr);

    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_WHVNOH = nullptr,
              *Edit_VUser = nullptr;
    TKWDateEdit *FromBookDate = nullptr, *ToBookDate = nullptr;
    QComboBox *ComBox_ISSUETYPE = nullptr;
    QCheckBox *CB_ChaQty = nullptr;
    QPushButton *btn_Query = nullptr;
    TKWDBGrid *Grid_Master = nullptr;
    TdbOClientDataset *table() const { return m_table; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void ProcessReport() override;
    void KWReportInitReport() override;

    void btn_QueryClick();

protected:
    void FormCreate() override;

private:
    void buildListReport();

    TdbOClientDataset *m_table = nullptr;
};
