#pragma once

#include "framework/zregister.h"

class QDateEdit;

// The fixed assets ("固定资产管理"): what was bought, how many, at what price, and the warranty.
class Tfrm_guding : public Tfrm_zregister
{
    Q_OBJECT
public:
    explicit Tfrm_guding(QWidget *parent = nullptr);

    void Prepare_screen() override;
    // Leaving the quantity or the unit price recomputes the total value.
    void Edit_AMOUNTExit();

    QLineEdit *Edit_VTXNO = nullptr;
    QLineEdit *Edit_CName = nullptr;
    TKWDBCurrencyEdit *Edit_QTY = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;
    TKWDBCurrencyEdit *Edit_ALLAMT = nullptr;
    QDateEdit *Edit_BUYDATE = nullptr;
    QDateEdit *Edit_baoxiudate = nullptr;

protected:
    void InsertDefaults() override;
    void CheckRecord() override;
    void CopyDefaults() override;
};
