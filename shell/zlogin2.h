#pragma once

#include "framework/zform.h"

#include <QVariant>

class QLineEdit;
class QPushButton;

// The login-status dialog after every successful login: the user's last login and both login counters.
// OK records the successful login; the reset button (also Esc) clears the failure counter and leaves the
// dialog open. Closing it with the window button records nothing.
class Tfrm_zlogin2 : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zlogin2(QWidget *parent = nullptr);

    QLineEdit *EditUserID = nullptr;
    QLineEdit *EditLastLoginTime = nullptr;
    QLineEdit *EditLastLoginStatus = nullptr;
    QLineEdit *EditFailLoginCount = nullptr;
    QLineEdit *EditSuccessLoginCount = nullptr;
    QPushButton *btn_ok = nullptr;
    QPushButton *btn_reset = nullptr;

    void btn_okClick();
    void btn_resetClick();

protected:
    void FormCreate() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Reads the user's login row and shows it; keeps the failure count read, the one a reset clears.
    void show_login_status();

    QVariant m_failCountRead;
};
