#pragma once

#include "framework/zreport1.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QToolButton;

// "User List": each user of a range with the programs he may run (from the procedure sp_zusrmas1), a
// group per user, "*" beside an inactive user, and the program's function captions in bold where the
// user holds the right.
class Tfrm_zusrmas1 : public Tfrm_zreport1
{
    Q_OBJECT
public:
    explicit Tfrm_zusrmas1(QWidget *parent = nullptr);

    QComboBox *OrderCombo = nullptr;
    QLineEdit *EditFromUser = nullptr;
    QToolButton *btn_FromUser = nullptr;
    QLineEdit *EditToUser = nullptr;
    QToolButton *btn_ToUser = nullptr;
    QGroupBox *RadioStatus = nullptr;
    QButtonGroup *RadioStatusButtons = nullptr;
    QCheckBox *CheckIncludeSecurity = nullptr;
    QCheckBox *CheckPageBreak = nullptr;

    // The report's rows: the memory table filled by the preparation steps.
    TdbOClientDataset *MemTable() const { return m_table; }

    void SetDefaultScreenParm(TReportParams &Params) override;
    void SetScreenParm(const TReportParams &Params) override;
    void CheckData() override;
    void ProcessReport() override;

    void KWReportCrtTempTable();
    void KWReportWriteTempTableLiveData();
    void KWReportInitReport() override;

    // 0 active, 1 inactive, 2 all.
    int statusChoice() const;

protected:
    void FormCreate() override;

private:
    TdbOClientDataset *m_table = nullptr;
};
