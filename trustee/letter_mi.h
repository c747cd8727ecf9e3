#pragma once

#include "framework/zreport1.h"
#include "trustee/letter_mi_rules.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

// "Letter Missing Income": one letter per case, in traditional Chinese under the office's letterhead,
// asking the bankrupt for the pay proofs of the half-years still missing. It runs for a case range (mode
// "letter_mi") or for the cases of one print batch of the batch screen (mode "miletter").
class Tfrm_letter_mi : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_letter_mi(QWidget *parent = nullptr);

    static const QString DefaultReplyTo;
    static const QString DefaultFloorTel;
    static const QString DefaultFloorFax;

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditFromCaseNo = nullptr;
    QToolButton *btn_FromCaseNo = nullptr;
    QLineEdit *EditToCaseNo = nullptr;
    QToolButton *btn_ToCaseNo = nullptr;
    QLineEdit *EditHCBNo = nullptr;
    QToolButton *btn_HCBNo = nullptr;
    QDateEdit *BoFromDate = nullptr;
    QDateEdit *BoToDate = nullptr;
    QDateEdit *DueDate = nullptr;
    QDateEdit *LetterDate = nullptr;
    QLineEdit *EditReplyTo = nullptr;
    QLineEdit *EditFloorTel = nullptr;
    QLineEdit *EditFloorFax = nullptr;

    // "letter_mi" for a case range, "miletter" for a batch of the batch screen.
    QString Mode = QStringLiteral("letter_mi");
    QString BatchKey;
    QString LetterType;

    TdbOClientDataset *MemTable() const { return m_table; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void ProcessReport() override;

    void KWReportCrtTempTable();
    void KWReportWriteTempTableLiveData();

    void EditFromCaseNoBtnClick(QLineEdit *target);
    void EditFromHCBNoBtnClick();

    // The query of the live data step for the inputs shown; raises "Case No. Error !".
    QString letterSql() const;
    // The inputs shown, as the letter run asks for them.
    TMiLetterRequest letterRequest() const;

protected:
    void FormCreate() override;

private:
    void buildLayout();

    TdbOClientDataset *m_table = nullptr;
};
