#pragma once

#include "framework/zdocument.h"

class QLineEdit;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// A cash or bank account with its movements, program "QXCASH". Money goes in or out only by new movement
// lines of a positive or negative amount; a stored movement keeps its amount and is never deleted. The
// balance shown while the window is open includes its new movements; what is stored is the database's,
// which moves the account with each movement. Only users with the amounts right open it.
class Tfrm_qxcash : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_qxcash(QWidget *parent = nullptr);
    ~Tfrm_qxcash() override;

    void Prepare_screen() override;
    void btn_okClick() override;
    // A movement is never deleted: F4 and the (always disabled) button do nothing.
    void btn_detaildelClick() override {}

    // Header.
    QLineEdit *Edit_ACCNO = nullptr;
    QLineEdit *Edit_ACCGLR = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNTH = nullptr;
    QLineEdit *Edit_ACCKHR = nullptr;
    QLineEdit *Edit_ACCKHBANK = nullptr;
    TKWDBDateEdit *Edit_ACCKHDATE = nullptr;
    QLineEdit *Edit_RemarkH = nullptr;
    // Lines.
    QLineEdit *Edit_ISEQ = nullptr;
    TKWDBCurrencyEdit *Edit_BALAMT = nullptr;
    QLineEdit *Edit_FIRSTUPDATE = nullptr;
    TKWDBDateEdit *Edit_BOOKDATE = nullptr;
    TKWDBCurrencyEdit *Edit_AMOUNT = nullptr;
    QLineEdit *Edit_VUSENAME = nullptr;
    QLineEdit *Edit_VINVOICENO = nullptr;
    QLineEdit *Edit_VREFNO = nullptr;
    QLineEdit *Edit_REASON = nullptr;
    QLineEdit *edit_REMARK = nullptr;

protected:
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    QWidget *HeaderRemarkEdit() const override;
};
