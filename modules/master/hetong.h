#pragma once

#include "framework/zregister.h"

class QComboBox;
class QDateEdit;

// The contracts ("合同管理"): the other party, the dates and the amounts of a sales or purchase contract.
class Tfrm_hetong : public Tfrm_zregister
{
    Q_OBJECT
public:
    explicit Tfrm_hetong(QWidget *parent = nullptr);

    void Prepare_screen() override;
    // The outstanding amount follows the contract and paid amounts while the record is edited.
    void Edit_HTAMTPropertiesEditValueChanged();

    QLineEdit *Edit_HETONGNO = nullptr;
    QComboBox *ComboBox_HTTYPE = nullptr;
    QLineEdit *Edit_YINAME = nullptr;
    QDateEdit *Edit_QIANYUEDATE = nullptr;
    QDateEdit *Edit_ENDDATE = nullptr;
    TKWDBCurrencyEdit *Edit_HTAMT = nullptr;
    TKWDBCurrencyEdit *Edit_HADAMT = nullptr;
    TKWDBCurrencyEdit *Edit_CHAAMT = nullptr;

protected:
    void InsertDefaults() override;
    void CheckRecord() override;
    void CopyDefaults() override;
};
