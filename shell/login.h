#pragma once

#include "shell/zlogin.h"

// The login form the program creates as its main form: one server (this computer or the saved server
// text), the product's captions, and after a login the program's main window.
class Tfrm_login : public Tfrm_zlogin
{
    Q_OBJECT
public:
    explicit Tfrm_login(QWidget *parent = nullptr);

    void setup_apps() override;
    void setup_dm() override;
    void MainRoutine() override;
    void check_login() override;

signals:
    // The user quit from the main window: the program ends.
    void quitRequested();
};
