#pragma once

#include "framework/zreport1.h"
#include "trustee/letter_sp_rules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;

// "Special Proxy": one special-proxy form per committee member of a case, on a page of its own, each the
// statutory form with the member's, the case's and the Official Receiver's details merged into its text.
// Resolution (3) names the case's first two members, the member's own name first on the first member's
// form. A stored case or HCB number that cannot be read leaves its number and year empty on the form and
// is named in one warning instead of stopping the run.
class Tfrm_letter_sp : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_letter_sp(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditCourtNo = nullptr;
    QLineEdit *EditCaseNo = nullptr;
    QLineEdit *EditToCaseNo = nullptr;
    QCheckBox *CheckPrintAddress = nullptr;
    QGroupBox *GroupCourtNos = nullptr;
    QPlainTextEdit *MemoCourtNos = nullptr;

    TdbOClientDataset *MemTable() const { return m_table; }
    const QStringList &MalformedNumbers() const { return m_malformed; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void CheckData() override {}
    void ProcessReport() override;

    void KWReportCrtTempTable();
    void KWReportWriteTempTableLiveData();
    void KWReportInitReport() override;

    // The statement the live data step runs for the inputs shown; raises "HCB No. and Case No. is blank !".
    QString letterSql() const;
    // The inputs shown, as the run asks for them.
    TLetterSpRequest letterRequest() const;
    // The form's text with its <column> tags, as the report merges it for each row.
    static QString formTemplate();

protected:
    void FormCreate() override;

private:
    TdbOClientDataset *m_table = nullptr;
    QStringList m_malformed;
};
