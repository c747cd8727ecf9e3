#pragma once

#include "framework/zsimple.h"

#include <QDate>

class QCheckBox;
class QPushButton;
class QSpinBox;
class TKWDBGrid;

// "System Checking": a dialog that runs a check of the database around Check_routines, writes the
// summary file check.txt into the report temp folder and reports the number of errors the check found.
class Tfrm_zcheck : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zcheck(QWidget *parent = nullptr);

    // The errors the last run found; set by Check_routines.
    int ErrorCounter = 0;

    // The summary file of the runs: RptTempPath/check.txt.
    static QString checkFileName();

    // The run: the question, the summary file, Check_routines and the report of its errors.
    void btn_okClick() override;

protected:
    // The check itself; empty here.
    virtual void Check_routines() {}
    // Asked before anything runs; false ends the run quietly.
    virtual bool confirmRun();
};

// The database check of one month: the database's SP_CHECKLIST validates the month, writes its findings
// under the session id into Z_CHECKLIST and answers their number; the grid shows them. With "Update
// Error" ticked and its own question answered Yes the database also repairs what its documents settle.
class Tfrm_check : public Tfrm_zcheck
{
    Q_OBJECT
public:
    explicit Tfrm_check(QWidget *parent = nullptr);

    QSpinBox *SpinYear = nullptr;
    QSpinBox *SpinMonth = nullptr;
    QCheckBox *CheckUpdate = nullptr;
    TKWDBGrid *Grid_check = nullptr;
    QPushButton *btn_modifyTable = nullptr;

    void btn_modifyTableClick();
    // The statement of the check for the chosen month and repair flag.
    QString checkSql(bool repair) const;

protected:
    void FormCreate() override;
    bool confirmRun() override;
    void Check_routines() override;

private:
    QDate checkedMonth() const;

    bool m_repair = false;
};

// Registers the screens of user messages, the support and history logs and the database check.
void register_admin3_forms();
