#pragma once

#include "framework/zdtlmas.h"

class QLineEdit;
class QToolButton;
class TKWDBGrid;

// "Currency Maintenance": a currency code (RV_CUR) with its rates (RV_RATE) shown below it; rates are
// added by the list's rate dialog. Deleting a currency deletes its rates with it.
class Tfrm_zcurdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zcurdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;

    QLineEdit *EditCurrencyID = nullptr;
    QToolButton *btn_CurrencyID = nullptr;
    QLineEdit *EditDescription = nullptr;
    TKWDBGrid *Grid_rate = nullptr;
};
