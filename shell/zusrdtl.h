#pragma once

#include "framework/zdtlmas.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

// One user of the system (RV_USR), edited in the edit host from the user list. The password edit is not
// bound to the stored value: it starts empty, and what is typed there is stored as a salted hash on
// save (nothing typed keeps the password). Setting the fail counter back to 0 unlocks a user whom too
// many failed logins locked out.
class Tfrm_zusrdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zusrdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;
    void CopyMasterFieldProcess() override;
    // The database's refusal of a save, delete or cancel is shown in the session's language; what was
    // typed stays for the corrected save.
    void SaveMaster() override;
    void DeleteMaster() override;
    void CancelMasterStatus() override;

    QLineEdit *EditUserID = nullptr;
    QToolButton *btn_UserID = nullptr;
    QLineEdit *EditName = nullptr;
    QLineEdit *EditSection = nullptr;
    QLineEdit *EditLevelNo = nullptr;
    QLineEdit *EditEqualUserID = nullptr;
    QToolButton *btn_EqualUserID = nullptr;
    QComboBox *ComboUserTypeNo = nullptr;
    QLineEdit *EditUserPassword = nullptr;
    QCheckBox *CheckLoadAllRecord = nullptr;
    QCheckBox *CheckInactive = nullptr;
    QLineEdit *EditLastLoginTime = nullptr;
    QLineEdit *EditLastLoginStatus = nullptr;
    QSpinBox *SpinFailLoginCount = nullptr;
    QSpinBox *SpinSuccessLoginCount = nullptr;

private:
    // An upper-case edit bound to fieldName with a search button beside it that picks a user id.
    QLineEdit *addUserIdEdit(const QString &fieldName, const QString &caption, int options,
                             QToolButton **button);
};

// Runs work (a save, delete or cancel of the user or message screens); a refusal of the database's user
// and message guards is raised again in the session's language, as an error like the screen's own.
void run_refusals_in_session_language(const std::function<void()> &work);

// Registers the administration screens that menus and lists open by program id.
void register_admin_forms();
