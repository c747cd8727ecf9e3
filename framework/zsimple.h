#pragma once

#include "framework/zform.h"

class QFrame;
class QToolButton;

// The base of the dialogs confirmed with one Save button and left with one Exit button: the document
// screens, the selection and process dialogs and several administration dialogs.
//
// The caller creates the dialog, sets OpenMode and KeyNo, calls Prepare_screen(), runs it modally
// (exec) and reads KeyNo afterwards; it then deletes the dialog itself. A dialog shown without exec
// deletes itself when it closes.
class Tfrm_zsimple : public Tfrm_zform
{
    Q_OBJECT
public:
    enum OpenModes { omNew = 0, omEdit = 1, omView = 2, omCopy = 3 };

    explicit Tfrm_zsimple(QWidget *parent = nullptr);

    // 0 new record, 1 edit, 2 view, 3 copy; set by the caller before Prepare_screen().
    int OpenMode = omNew;
    // The keyno of the record to open; a new document leaves its generated key here for the caller.
    QString KeyNo;

    bool EnableOKBtn() const { return m_enableOKBtn; }
    // Shows or hides btn_ok; view-only screens hide it. Ctrl+Enter still saves while it stays enabled.
    void SetEnableOKBtn(bool value);

    // Prepares the screen for OpenMode and KeyNo; empty in the base.
    virtual void Prepare_screen() {}

    int exec() override;

    QFrame *Panel_toolbar = nullptr;
    QFrame *Panel_edit = nullptr;
    QToolButton *btn_ok = nullptr;
    QToolButton *btn_exit = nullptr;

    // Button and key handlers, public so that callers and tests drive the dialog as the user does.
    // They raise like the slots they back; the connections run them inside the default handler.

    // The form's key handling before the focused control sees the key. Key 0 after the call means
    // the key was used up.
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    // Save: asks the confirmation and ends with a silent abort on any answer but Yes; otherwise posts
    // the pending edit of the focused control. Descendants call it first, then validate and save.
    virtual void btn_okClick();
    // Exit: asks the close question; Yes closes the dialog.
    void btn_exitClick();

protected:
    // Function-key hook for descendants; empty in the base.
    virtual void FunctionKeyDown(int &key) { Q_UNUSED(key); }

    // Makes the focused control write its pending text into its field (the active control set to none).
    void postPendingEdit();

    void FormClose(QCloseEvent *event) override;

private:
    bool m_enableOKBtn = true;
    bool m_inModalRun = false;
};
