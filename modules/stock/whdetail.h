#pragma once

#include "framework/zreport_screen.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

// "物料进出库明细报表": every stock movement of a date range per item, exactly or by part of the item's
// code and name; printed with a group per item (a page per item on request) and exported to Excel. With
// the language "E" its captions, texts and printed labels are English.
class Tfrm_whdetail : public Tfrm_zreport_screen
{
    Q_OBJECT
public:
    explicit Tfrm_whdetail(QWidget *parent = nullptr);

    QLineEdit *Edit_ItemNO = nullptr, *Edit_CName = nullptr;
    QCheckBox *cb_JingQueFind = nullptr, *CB_NewPage = nullptr;
    QPushButton *btn_PrintRpt = nullptr;

    // The first day of the month and today; focus on the item code.
    void SetScreenParm(const TReportParams &Params) override;
    // The title of the dates of the last query, in the screen's language.
    void KWReportInitReport() override;
    void btn_PrintRptClick() override;

    bool english() const { return m_english; }

protected:
    QString querySql() const override;
    void buildReports() override;
    void afterQuery() override;

private:
    bool m_english = false;
    QDate m_from, m_to; // of the last query
};
