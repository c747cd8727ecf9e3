#pragma once

#include "framework/zrpt1.h"

class QComboBox;
class QLineEdit;

// "Remark Reference List": the remark library, each remark's memo printed as wide and in the font it is
// shown in.
class Tfrm_zrmkmas1 : public Tfrm_zrpt1
{
    Q_OBJECT
public:
    explicit Tfrm_zrmkmas1(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditFromRemarkID = nullptr;
    QLineEdit *EditToRemarkID = nullptr;

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void check_data() override;
    QString Build_sql() override;
    void select_data() override;
    void init_report() override;

protected:
    void FormCreate() override;
};
