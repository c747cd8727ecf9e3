#pragma once

#include "trustee/trustee_document.h"

class QComboBox;
class QLineEdit;
class QToolButton;

// The MPF scheme lines of one trustee case, opened from the document list in mode 0 new, 1 edit or 2 view:
// the case as the header, one line per scheme naming the receiver bank the letters go to.
class Tfrm_mpf : public Tfrm_trusteedocument
{
    Q_OBJECT
public:
    explicit Tfrm_mpf(QWidget *parent = nullptr);
    ~Tfrm_mpf() override;

    void Prepare_screen() override;
    void btn_okClick() override;

    // The case picker, and Enter in the case and HCB numbers: the case's other number and client.
    void editCaseNoBtnClick();
    void editCaseNoKeyDown();
    void editCOURTNOKeyDown();
    // A receiver chosen in the list (only while a line is open): its address and contact copied.
    void ComboBoxBANKNAMEChange();
    // The receiver picker behind the "Bank Name " label, while the list takes a choice.
    void lblbanknameClick();
    // The active receivers, an empty first item.
    void LoadReceivers();

    // Header.
    QLineEdit *editCaseNo = nullptr;
    QToolButton *editCaseNoBtn = nullptr;
    QLineEdit *editCOURTNO = nullptr;
    QLineEdit *editCLIENTNAME = nullptr;
    // Lines.
    QLabel *lblbankname = nullptr;
    QComboBox *ComboBoxBANKNAME = nullptr;
    QLineEdit *editBANKNAME = nullptr; // hidden: the receiver picker writes here
    QLineEdit *editADDRESS1 = nullptr, *editADDRESS2 = nullptr, *editADDRESS3 = nullptr;
    QLineEdit *editCONTACT = nullptr, *editTEL = nullptr, *editFAX = nullptr;
    QLineEdit *editSCHEMENAME = nullptr;
    QLineEdit *editSCHEMENO = nullptr;
    QLineEdit *editYOURREF = nullptr;

protected:
    const TDocumentDefinition &Definition() const override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

private:
    // The list shows the open line's receiver, without counting as a choice.
    void ShowLineReceiver();
    void FillCase(bool byCourtNo);

    // The inactive receiver the list holds for the line shown, empty when none.
    QString m_inactiveShown;
};
