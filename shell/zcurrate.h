#pragma once

#include "framework/zlst3.h"

class QLineEdit;

// "Currency Rate Maintenance": adds today's rate of the currency chosen in the currency list (its F9).
class Tfrm_zcurrate : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_zcurrate(QWidget *parent = nullptr);

    QLineEdit *EditCurrencyID = nullptr;
    QLineEdit *EditRefDate = nullptr;
    QLineEdit *EditRate = nullptr;

    void SetupForm() override;
    void Process_detail() override;
};
