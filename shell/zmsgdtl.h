#pragma once

#include "framework/zdtlmas.h"
#include "framework/zlst2.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TKWDateEdit;

// "User Message Log": one message of RV_USERMSG. Saving a new message is the sending. Only its receiver
// may set the message's status and note the action taken.
class Tfrm_zmsgdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zmsgdtl(QWidget *parent = nullptr);
    ~Tfrm_zmsgdtl() override;

    void Prepare_screen() override;
    void DtlBeforePost() override;
    void CopyMasterFieldProcess() override;
    // The database's refusal is shown in the session's language; what was typed stays.
    void SaveMaster() override;
    void DeleteMaster() override;

    QLineEdit *EditSendDate = nullptr;
    QLineEdit *EditSendFromUserID = nullptr;
    QComboBox *ComboUserID = nullptr;
    QLineEdit *EditMSG = nullptr;
    QGroupBox *GroupBoxReceiver = nullptr;
    QGroupBox *RadioGroupStatus = nullptr;
    QButtonGroup *StatusButtons = nullptr;
    QLineEdit *EditUserAction = nullptr;
    QPushButton *btn_sendmsg = nullptr;

private:
    bool receiverIsUser() const;
    bool m_receiverEdits = false;
};

// "User Message Log Advance Select": the date range, sender, receiver, texts contained and status of
// the messages to list, turned into an order and a condition.
class Tfrm_zmsgselect : public Tfrm_zlst2
{
    Q_OBJECT
public:
    explicit Tfrm_zmsgselect(QWidget *parent = nullptr);

    TKWDateEdit *EditFromDate = nullptr;
    TKWDateEdit *EditToDate = nullptr;
    QComboBox *ComboBoxSender = nullptr;
    QComboBox *ComboBoxReceiver = nullptr;
    QLineEdit *EditMSG = nullptr;
    QLineEdit *EditUserAction = nullptr;
    QGroupBox *RadioGroupStatus = nullptr;
    QButtonGroup *StatusButtons = nullptr;

    // Public so that callers and tests read the condition without the dialog's questions.
    void Build_Filter(QString &OrderBy, QString &Filter) override;

protected:
    void FormCreate() override;
};
