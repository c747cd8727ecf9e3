#pragma once

#include "framework/zlst2.h"

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class TKWDateEdit;

// The advanced search of the voucher lists: voucher-number, date and batch ranges and a status turned
// into a condition on VoucherNo, BookDate, BatchNo and Status.
class Tfrm_zvoselect : public Tfrm_zlst2
{
    Q_OBJECT
public:
    explicit Tfrm_zvoselect(QWidget *parent = nullptr);

    // The status choices in the order of their buttons.
    enum StatusChoice { stAll = 0, stOpen = 1, stPost = 2, stCancel = 3 };

    QLineEdit *EditFromVo = nullptr;
    QLineEdit *EditToVo = nullptr;
    TKWDateEdit *EditFromDate = nullptr;
    TKWDateEdit *EditToDate = nullptr;
    QLineEdit *EditFromBatch = nullptr;
    QLineEdit *EditToBatch = nullptr;
    QGroupBox *RadioStatus = nullptr;
    QButtonGroup *RadioStatusGroup = nullptr; // ids are the StatusChoice values

    int StatusIndex() const;
    void setStatusIndex(int index);

protected:
    void FormCreate() override;
    // OrderBy is left as it is; Filter starts with "1=1" and every given range adds " and (...)".
    void Build_Filter(QString &OrderBy, QString &Filter) override;
};
