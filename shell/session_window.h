#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The window a logged-in user works from until the program's main menu takes its place: it says who is
// logged in on which server, and lets the user log out (back to the login form) or quit the program.
class SessionWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SessionWindow(QWidget *parent = nullptr);

    bool quitRequested() const { return m_quit; }

    QLabel *lblUser = nullptr;
    QLabel *lblServer = nullptr;
    QPushButton *btn_logout = nullptr;
    QPushButton *btn_quit = nullptr;

private:
    bool m_quit = false;
};
