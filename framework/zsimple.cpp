/*
 * Builds the Save/Exit toolbar of a simple dialog and routes its buttons and keys to handlers that
 * first ask for confirmation. The constructor creates the toolbar and connects both buttons
 * through guarded wrappers. FormKeyDown maps Escape to Exit and Ctrl+Enter to Save. exec marks a
 * modal run so that FormClose leaves deletion to the caller, while a dialog shown without exec is
 * set to delete itself on close.
 */
#include "framework/zsimple.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

Tfrm_zsimple::Tfrm_zsimple(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Simple Process"));

    Panel_toolbar = new QFrame(this);
    Panel_toolbar->setObjectName(QStringLiteral("Panel_toolbar"));
    Panel_toolbar->setFixedHeight(34);
    Panel_toolbar->setFrameShape(QFrame::StyledPanel);
    auto *toolbarLayout = new QHBoxLayout(Panel_toolbar);
    toolbarLayout->setContentsMargins(2, 2, 2, 2);
    toolbarLayout->addStretch(1);

    Panel_edit = new QFrame(Panel_toolbar);
    Panel_edit->setObjectName(QStringLiteral("Panel_edit"));
    auto *editLayout = new QHBoxLayout(Panel_edit);
    editLayout->setContentsMargins(0, 0, 0, 0);
    btn_ok = new QToolButton(Panel_edit);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_ok->setText(QStringLiteral("保存"));
    btn_ok->setToolTip(QStringLiteral("保存并退出 (Accept)"));
    btn_ok->setAutoRaise(true);
    btn_exit = new QToolButton(Panel_edit);
    btn_exit->setObjectName(QStringLiteral("btn_exit"));
    btn_exit->setText(QStringLiteral("退出"));
    btn_exit->setToolTip(QStringLiteral("退出 (Exit)"));
    btn_exit->setAutoRaise(true);
    editLayout->addWidget(btn_ok);
    editLayout->addWidget(btn_exit);
    toolbarLayout->addWidget(Panel_edit);
    insertTopWidget(Panel_toolbar);

    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_exit, &QToolButton::clicked, this, guarded(this, [this] { btn_exitClick(); }));

    enableKeyPreview();
}

void Tfrm_zsimple::SetEnableOKBtn(bool value)
{
    m_enableOKBtn = value;
    btn_ok->setVisible(value);
}

int Tfrm_zsimple::exec()
{
    ensureFormCreated();
    // FormClose reads this flag while exec is still on the stack; the flag is cleared only after
    // exec returns.
    m_inModalRun = true;
    const int result = Tfrm_zform::exec();
    m_inModalRun = false;
    return result;
}

void Tfrm_zsimple::postPendingEdit()
{
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void Tfrm_zsimple::btn_okClick()
{
    if (show_message_kind(QStringLiteral("你确定要保存并退出吗?"), mkConfirmation) != mrYes)
        silent_abort();
    postPendingEdit();
}

void Tfrm_zsimple::btn_exitClick()
{
    if (show_message_kind(QStringLiteral("你确定要现在关闭吗 ?"), mkConfirmation) == mrYes)
        close();
}

void Tfrm_zsimple::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (key == Qt::Key_Escape) {
        // Escape counts as used even when the close question is answered No, so the focused
        // control never receives it.
        key = 0;
        btn_exitClick();
        return;
    }
    // Descendants see every key except Escape; a hook that sets key to 0 also prevents the
    // Ctrl+Enter save below.
    FunctionKeyDown(key);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (shift & Qt::ControlModifier)
        && btn_ok->isEnabled()) {
        key = 0;
        postPendingEdit();
        btn_okClick();
    }
}

void Tfrm_zsimple::FormClose(QCloseEvent *event)
{
    Tfrm_zform::FormClose(event);
    // A modal run hands the dialog back to its caller, who reads KeyNo and deletes it.
    if (!m_inModalRun)
        setAttribute(Qt::WA_DeleteOnClose, true);
}

#include "moc_zsimple.cpp"
