#pragma once

#include "framework/zreport1.h"
#include "trustee/mpfrpt_rules.h"

class QComboBox;
class QLineEdit;

// "MPF Report": the scheme lines of the cases in a case-number range, by HCB number and bank name, on A4
// landscape. A stored case number that cannot be read is listed without its number and named in a
// warning instead of stopping the report.
class Tfrm_mpfrpt : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_mpfrpt(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditFromCaseNo = nullptr;
    QLineEdit *EditToCaseNo = nullptr;
    QLineEdit *EditCourtNo = nullptr;
    QLineEdit *EditBankName = nullptr;

    TdbOClientDataset *MemTable() const { return m_table; }
    // The case numbers of the last run that could not be read.
    const QStringList &MalformedCaseNos() const { return m_malformed; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void CheckData() override {}
    void ProcessReport() override;

    void KWReportCrtTempTable();
    void KWReportWriteTempTableLiveData();
    void KWReportInitReport() override;

    // The query the live data step runs for the inputs shown; raises "Case No. is Error!".
    QString mpfSql() const;
    // The inputs shown, as the report asks for them.
    TMpfReportRequest mpfRequest() const;

protected:
    void FormCreate() override;

private:
    TdbOClientDataset *m_table = nullptr;
    QStringList m_malformed;
};
