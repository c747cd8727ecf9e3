#pragma once

#include "framework/zdtlmas.h"
#include "framework/zsimple.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TKWcxDBDateEdit;

// "System Support Log": one numbered support issue of RV_SYSLOG with who raised it, who followed it up,
// its state and two remarks, the issuer's and the follower's.
class Tfrm_zsyslog : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zsyslog(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void CopyMasterFieldProcess() override;
    // Tells the user the number a new entry was given once it is stored.
    void SaveMaster() override;

    void btn_issueremarkClick();
    void btn_followremarkClick();

    QLineEdit *EditKeyNo = nullptr;
    QComboBox *ComboPrefixID = nullptr;
    TKWcxDBDateEdit *EditIssueDate = nullptr;
    QLineEdit *EditRefKey = nullptr;
    QLineEdit *EditProjectID = nullptr;
    QLineEdit *EditProgramID = nullptr;
    QLineEdit *EditSTATUS = nullptr;
    QLineEdit *EditDescription = nullptr;
    QLineEdit *EditIssuedBy = nullptr;
    QLineEdit *EditFollowby = nullptr;
    TKWcxDBDateEdit *EditCompleteDate = nullptr;
    QPlainTextEdit *MemoIssue = nullptr;
    QPlainTextEdit *MemoFollow = nullptr;
    QToolButton *btn_issueremark = nullptr;
    QToolButton *btn_followremark = nullptr;
};

// "System Histroy Log": the one free text of the company setup (setup.HISTORYLOG). Everybody reads it;
// it is changed and saved only in developer mode.
class Tfrm_zhistlog : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zhistlog(QWidget *parent = nullptr);

    QPlainTextEdit *MemoHistoryLog = nullptr;

    void btn_okClick() override;

protected:
    void FormCreate() override;
};
