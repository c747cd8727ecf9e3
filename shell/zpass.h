#pragma once

#include "framework/zform.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The logged-in user changes the own password. Only the salted hash of the new password is stored.
class Tfrm_zpass : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zpass(QWidget *parent = nullptr);

    QLineEdit *oldpass = nullptr;
    QLineEdit *newpass = nullptr;
    QLineEdit *retypepass = nullptr;
    QPushButton *btn_ok1 = nullptr;
    QPushButton *btn_Cancel = nullptr;
    // Kept hidden: no control shows the preference options.
    QGroupBox *GroupPreference = nullptr;
    QCheckBox *cb_LoadAllRecords = nullptr;
    QPushButton *btn_SavePreference = nullptr;

    // Raises the refusals; the save button closes the dialog with OK whatever happened.
    void btn_ok1Click();
    void btn_CancelClick();

protected:
    void FormCreate() override;
};

// Registers the screens of the login units that menus open by program id ("Tfrm_zpass").
void register_login_forms();
