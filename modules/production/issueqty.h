#pragma once

#include "framework/zreport_screen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// "生产库存查询": the material issue lines of a date range with what production receipts used of them and
// what is still available to them. From the report centre the lines shown are printed as a list.
class Tfrm_issueqty : public Tfrm_zreport_screen
{
    Q_OBJECT
public:
    explicit Tfrm_issueqty(QWidget *parent = nullptr);

    QLineEdit *Edit_VTXNO = nullptr, *Edit_ItemNO = nullptr, *Edit_CName = nullptr, *Edit_WHVNOH = nullptr,
              *Edit_VUser = nullptr;
    QComboBox *ComBox_ISSUETYPE = nullptr;
    QCheckBox *CB_ChaQty = nullptr;

protected:
    QString querySql() const override;
    void buildReports() override;
};
