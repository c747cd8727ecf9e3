#pragma once

#include "framework/zlst3.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Month end of one month, or year end of a fiscal year (with its month ends first when asked): the
// database closes and locks the months.
class Tfrm_perdend : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_perdend(QWidget *parent = nullptr);

    void SetupForm() override;
    void btn_monthendClick();
    void btn_yearendClick();

    QLineEdit *EditMonth = nullptr;
    QLineEdit *EditYear = nullptr;
    QCheckBox *CheckMonthEnd = nullptr;
    QToolButton *btn_monthend = nullptr;
    QToolButton *btn_yearend = nullptr;
    QLabel *ani_process = nullptr;

private:
    void runMonthEnd(int year, int month);
};
