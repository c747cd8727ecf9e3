#pragma once

#include "framework/zdtlmas.h"

class QCheckBox;
class QLineEdit;

// "Letter Receiver": a bank or scheme trustee that MPF scheme lines and letters address (MPFBANK), kept in
// the record-edit host. An inactive receiver ("X") stays stored but is no longer offered to scheme lines.
class Tfrm_mpfbank : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_mpfbank(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void CopyMasterFieldProcess() override;

    QLineEdit *EditBANKNAME = nullptr;
    QLineEdit *EditCHINESENAME = nullptr;
    QLineEdit *EditADDRESS1 = nullptr;
    QLineEdit *EditADDRESS2 = nullptr;
    QLineEdit *EditADDRESS3 = nullptr;
    QLineEdit *EditTEL = nullptr;
    QLineEdit *EditFAX = nullptr;
    QLineEdit *EditCONTACT = nullptr;
    QLineEdit *EditREMARK = nullptr;
    QCheckBox *CheckSTATUS = nullptr;
};
