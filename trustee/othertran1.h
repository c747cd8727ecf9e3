#pragma once

#include "framework/zreport1.h"
#include "trustee/othertran1_rules.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

// "Other Transaction List": the lines of the other-transaction vouchers of a date range, with HCB, case,
// bank-type and cheque filters, their count and their sum. A stored case number that cannot be read is
// listed with empty case number and year and named in a warning instead of stopping the report.
class Tfrm_othertran1 : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_othertran1(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditFromNo = nullptr;
    QToolButton *btn_FromNo = nullptr;
    QLabel *lbl_ToNo = nullptr;
    QLineEdit *EditToNo = nullptr;
    QToolButton *btn_ToNo = nullptr;
    QDateEdit *FromDate = nullptr;
    QDateEdit *ToDate = nullptr;
    QLineEdit *EditFromCaseNo = nullptr;
    QToolButton *btn_FromCaseNo = nullptr;
    QLineEdit *EditToCaseNo = nullptr;
    QToolButton *btn_ToCaseNo = nullptr;
    QGroupBox *RadioBankType = nullptr;
    QButtonGroup *RadioBankTypeButtons = nullptr;
    QLineEdit *EditFromCheque = nullptr;
    QLineEdit *EditToCheque = nullptr;

    TdbOClientDataset *MemTable() const { return m_table; }
    const QStringList &MalformedCaseNos() const { return m_malformed; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void CheckData() override {}
    void ProcessReport() override;

    void KWReportCrtTempTable();
    void KWReportWriteTempTableLiveData();
    void KWReportInitReport() override;

    void EditFromNoBtnClick();
    void EditToNoBtnClick();
    void EditFromCaseNoBtnClick(QLineEdit *target);

    // "ALL", "HSBC", "SCB" or "OTHER".
    QString bankType() const;
    // The query the live data step runs for the inputs shown; raises "Case No. is Error!".
    QString otherTranSql() const;
    // The inputs shown, as the list asks for them.
    TOtherTranListRequest otherTranRequest() const;

protected:
    void FormCreate() override;

private:
    TdbOClientDataset *m_table = nullptr;
    QStringList m_malformed;
};
