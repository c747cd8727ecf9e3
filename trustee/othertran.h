#pragma once

#include "trustee/trustee_document.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The other-transaction voucher, opened from the document list in mode 0 new, 1 edit or 2 view: one
// transaction type, one line per trustee case with the amount paid out of (or credited to) its estate.
// The voucher is numbered when it is first saved.
class Tfrm_othertran : public Tfrm_trusteedocument
{
    Q_OBJECT
public:
    explicit Tfrm_othertran(QWidget *parent = nullptr);
    ~Tfrm_othertran() override;

    void Prepare_screen() override;
    void btn_okClick() override;

    // The case picker, and Enter in the case and HCB numbers: the case, its client and its balance.
    void editCaseNoBtnClick();
    void editCaseNoKeyDown();
    void editCOURTNOKeyDown();
    // A type chosen for a new voucher.
    void ComboBoxVTYPEChange();

    // Header.
    TKWDBDateEdit *editBOOKDATE = nullptr;
    QComboBox *ComboBoxVTYPE = nullptr;
    TKWDBCurrencyEdit *editAMOUNT = nullptr;
    QLineEdit *editREMARKH = nullptr;     // the description typed
    QComboBox *ComboBoxREMARKH = nullptr; // the description picked, for "Actual Miscellaneous"
    // Lines.
    QLineEdit *editISEQ = nullptr;
    QLineEdit *editCaseNo = nullptr;
    QToolButton *editCaseNoBtn = nullptr;
    QLineEdit *editCOURTNO = nullptr;
    QLineEdit *editCLIENTNAME = nullptr;
    TKWDBCurrencyEdit *editBALAMT = nullptr;
    TKWDBCurrencyEdit *editACCAMT = nullptr;
    TKWDBCurrencyEdit *editLAMOUNT = nullptr;
    QLabel *lblPAYTO = nullptr;
    TDocLookup *LookupPAYTOID = nullptr;
    QLineEdit *editPAYTOID = nullptr;
    QLineEdit *editCHEQUENO = nullptr;
    QLineEdit *editLREMARK = nullptr;

protected:
    const TDocumentDefinition &Definition() const override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
    QString SavedText(const QString &number) const override;

private:
    void FillCase(bool byCourtNo);
    void FocusAmount();
    // The description control that fits the type: the list for "Actual Miscellaneous", else the edit.
    void ShowDescriptionControl();
};
