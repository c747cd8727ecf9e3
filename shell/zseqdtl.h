#pragma once

#include "framework/zdtlmas.h"

class QLineEdit;

// One counter of the document numbers (RV_SEQ): only its last sequence number may be corrected, and
// never below a number the stored documents of the counter already carry.
class Tfrm_zseqdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zseqdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;

    QLineEdit *EditTypeID = nullptr;
    QLineEdit *EditPrefixID = nullptr;
    QLineEdit *EditYearNo = nullptr;
    QLineEdit *EditMonthNo = nullptr;
    QLineEdit *EditDayNo = nullptr;
    QLineEdit *EditNum = nullptr;
};
