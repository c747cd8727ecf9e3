#pragma once

#include "dataaccess/routines/rvglobal.h"
#include "framework/zform.h"

#include <QPointer>

class QFrame;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class Tfrm_zdtlmas;

// The one window in which every record-edit form is shown ("Editing Generic Form"). The list creates
// it for one command on one record, sets the fields below, embeds the form "Tfrm_" + ChildProgramID
// and runs the command: the form's check is asked, deletes and status changes are confirmed, insert,
// edit, copy and view show the host modally until the user saves or leaves. The caller deletes it.
class Tfrm_zdtl : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_zdtl(QWidget *parent = nullptr);
    ~Tfrm_zdtl() override;

    QString ListProgramID;
    QString ChildProgramID;
    Tdostatus Command = doNone;
    QString KeyFieldName;
    QString SavedKeyValue;
    QString MessageText;
    QString MasterFilter;
    QString LinkFieldName;
    QString DetailOrderBy;

    // Creates the form registered under "Tfrm_" + ChildProgramID and embeds it. A program without a
    // registered class, or whose class is no record-edit form, is refused before anything is embedded.
    void EmbedChildForm();
    // Embeds a form already created (the host takes it over).
    void EmbedChildForm(Tfrm_zdtlmas *form);
    // Runs Command: QDialog::Accepted when a record was saved, deleted or cancelled, else Rejected.
    int RunEditCommand();
    Tfrm_zdtlmas *ChildForm() const;

    // Handlers, public so that callers and tests drive the host as the user does; they raise like the
    // slots they back.
    void btn_okClick();
    void btn_cancelClick();
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;
    void ActionNewCmdExecute();
    void ActionEditCmdExecute();
    void ActionDeleteCmdExecute();
    void ActionViewCmdExecute();
    // The field information of a control in status panel 0 ("Field Name: ... Size: ...").
    void ShowFieldInfo(QObject *control);

    QFrame *Panel_menu = nullptr;
    QFrame *Panel_edit = nullptr;
    QToolButton *btn_ok = nullptr;
    QToolButton *btn_cancel = nullptr;
    QToolButton *btn_updateandnext = nullptr;
    // The busy indicator while a save, delete or status change runs.
    QProgressBar *ani_process = nullptr;
    QWidget *dtlform = nullptr;

protected:
    void FormClose(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Closes the embedded form; it stays owned by the host.
    void closeChild();
    bool askYes(const QString &chinese, const QString &english);
    void checkNoOpenLine();
    void setBusy(bool on);
    void runLineCommand(Tdostatus command);

    QPointer<Tfrm_zdtlmas> m_child;
    QVBoxLayout *m_formLayout = nullptr;
};
