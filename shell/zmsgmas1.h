#pragma once

#include "framework/zrpt1.h"
#include "shell/zmsgmas1_rules.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class TKWDateEdit;

// "User Message Log List": the messages sent by or to the user in a date range, with their text, the
// receiver's status and action.
class Tfrm_zmsgmas1 : public Tfrm_zrpt1
{
    Q_OBJECT
public:
    explicit Tfrm_zmsgmas1(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    TKWDateEdit *EditFromDate = nullptr;
    TKWDateEdit *EditToDate = nullptr;
    QGroupBox *RadioGroupStatus = nullptr;
    QButtonGroup *StatusButtons = nullptr;

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void check_data() override;
    QString Build_sql() override;
    void select_data() override;
    void init_report() override;

protected:
    void FormCreate() override;

private:
    UserMessageChoice messageChoice() const;
};
