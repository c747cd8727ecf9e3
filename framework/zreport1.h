#pragma once

#include "framework/zreport.h"

class QStatusBar;

// The report base with the standard page frame (company, title, user, page n of m, report id, print time,
// "*** End of Report ***") and, for letter reports, the texts of the user's floor and of the company.
class Tfrm_zreport1 : public Tfrm_zreport
{
    Q_OBJECT
public:
    explicit Tfrm_zreport1(QWidget *parent = nullptr);

    QStatusBar *StatusBar_rpt = nullptr;
    // Letter texts, loaded for report ids beginning with "LETTER_" or "LET_".
    QString FloorTel, FloorFax, StaffName, CompanyAddress1, CompanyPhone, CompanyAddress2, CompanyFax,
        CompanyName, CompanyEmail;

    // The preparation component's last step: company label and date formats. Reports that add labels
    // override it and call it first.
    virtual void KWReportInitReport();

    void setReportTitle(const QString &title);

protected:
    void FormCreate() override;
};

// True for report ids of letters ("LETTER_..." or "LET_...", in any case).
bool is_letter_report_id(const QString &reportId);
