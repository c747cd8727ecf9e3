/*
 * Shows who is logged in and on which server, read from rvglobal1 once when the window is built.
 * The log-out button rejects the dialog; the quit button sets m_quit and then accepts it. A caller
 * can therefore tell the two apart by quitRequested() after the dialog returns.
 */
#include "shell/session_window.h"

#include "dataaccess/rvglobal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SessionWindow::SessionWindow(QWidget *parent) : QDialog(parent)
{
    const TRVglobal &g = rvglobal1();
    setObjectName(QStringLiteral("SessionWindow"));
    setWindowTitle(QStringLiteral("沃岚企业管理系统单机版 - ") + g.UserCode());
    resize(420, 180);

    lblUser = new QLabel(QStringLiteral("当前用户: %1").arg(g.UserCode()), this);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblServer = new QLabel(QStringLiteral("服务器: %1  端口: %2").arg(g.ServerIp(), g.ServerPort()), this);
    lblServer->setObjectName(QStringLiteral("lblServer"));
    auto *note = new QLabel(QStringLiteral("已登录。功能菜单尚未提供。"), this);
    btn_logout = new QPushButton(QStringLiteral("注销"), this);
    btn_logout->setObjectName(QStringLiteral("btn_logout"));
    btn_quit = new QPushButton(QStringLiteral("退出系统"), this);
    btn_quit->setObjectName(QStringLiteral("btn_quit"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_logout);
    buttons->addWidget(btn_quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblUser);
    layout->addWidget(lblServer);
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(btn_logout, &QPushButton::clicked, this, &QDialog::reject);
    // m_quit is set before accept, so it is already true when exec returns to the caller.
    connect(btn_quit, &QPushButton::clicked, this, [this] {
        m_quit = true;
        accept();
    });
}
