/*
 * Hosts one record-edit form (Tfrm_zdtlmas) inside a generic dialog and carries out a single
 * command on it. The form is either created by program id through FormRegistry or handed in. It is
 * then reparented into dtlform, given the key, filter, link and order settings, and prepared.
 * RunEditCommand asks the form's Valid_ hook for the command, then either runs the dialog modally
 * or confirms and performs a delete or status change. The buttons and keys route through
 * btn_okClick and btn_cancelClick, and F2–F5 go to the form's line commands. The save, cancel,
 * close and destructor paths all call closeChild, so the form's FormClose runs before the host
 * goes.
 */
#include "framework/zdtl.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/ui_language.h"
#include "framework/widget_helpers.h"
#include "framework/zdtlmas.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The size a field has in the record buffer, less the terminating byte of a text: the length of a text
// field, the bytes of a number or a date less one.
int field_info_size(const TDataField *f)
{
    // Worked values: a text field of size 30 shows 30, an integer 3 and a float or datetime 7. A
    // type not listed here, such as a memo, shows Size: 0 in the status bar.
    switch (f->DataType()) {
    case TFieldType::ftString:
        return f->Size();
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
    case TFieldType::ftBoolean:
        return 1;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return 3;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftDateTime:
        return 7;
    default:
        return 0;
    }
}

} // namespace

// Builds the button bar (save, exit, a save-and-next button and a busy bar, the last two hidden)
// above an empty dtlform whose layout later takes the embedded form. The title set here is also
// the marker EmbedChildForm compares against before adopting the form's caption, so both strings
// must change together.
Tfrm_zdtl::Tfrm_zdtl(QWidget *parent)
    : Tfrm_zform(parent)
{
    setWindowTitle(QStringLiteral("Editing Generic Form"));
    Panel_menu = new QFrame(this);
    Panel_menu->setObjectName(QStringLiteral("Panel_menu"));
    Panel_menu->setFrameShape(QFrame::StyledPanel);
    auto *menu = new QHBoxLayout(Panel_menu);
    menu->setContentsMargins(2, 2, 2, 2);
    Panel_edit = new QFrame(Panel_menu);
    Panel_edit->setObjectName(QStringLiteral("Panel_edit"));
    auto *edit = new QHBoxLayout(Panel_edit);
    edit->setContentsMargins(0, 0, 0, 0);
    btn_ok = make_bar_button(Panel_edit, edit, "btn_ok", QStringLiteral("保存"),
                             QStringLiteral("Ctrl-Enter: 保存并退出( Accept )"));
    btn_cancel = make_bar_button(Panel_edit, edit, "btn_cancel", QStringLiteral("退出"),
                                 QStringLiteral("Esc: 退出( Reject )"));
    btn_updateandnext = make_bar_button(
        Panel_edit, edit, "btn_updateandnext", QString(),
        QStringLiteral("Shift-Enter: 保存并开始下一条数据( Save and Continue to next new record )"));
    // Save-and-next is never shown; FormKeyDown swallows its Shift+Enter key.
    btn_updateandnext->setVisible(false);
    menu->addWidget(Panel_edit);
    menu->addStretch(1);
    ani_process = new QProgressBar(Panel_menu);
    ani_process->setObjectName(QStringLiteral("ani_process"));
    // A range of 0..0 makes the bar an indeterminate busy indicator rather than a percentage.
    ani_process->setRange(0, 0);
    ani_process->setMaximumWidth(120);
    ani_process->setVisible(false);
    menu->addWidget(ani_process);
    insertTopWidget(Panel_menu);

    auto *client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    dtlform = new QWidget(clientArea());
    dtlform->setObjectName(QStringLiteral("dtlform"));
    m_formLayout = new QVBoxLayout(dtlform);
    m_formLayout->setContentsMargins(0, 0, 0, 0);
    client->addWidget(dtlform, 1);

    // Both handlers raise on refusal, so they are connected through guarded instead of directly.
    connect(btn_ok, &QToolButton::clicked, this, guarded(this, [this] { btn_okClick(); }));
    connect(btn_cancel, &QToolButton::clicked, this, guarded(this, [this] { btn_cancelClick(); }));
    enableKeyPreview();
}

// m_child is a QPointer, so a form already deleted is passed over here.
Tfrm_zdtl::~Tfrm_zdtl()
{
    closeChild();
}

// The status panel shows the program id before creation, so it is visible even when the class is
// refused. The BusyCursor covers only the creation. The widget is held in a unique_ptr until the
// cast succeeds, so either refusal deletes it. After release, EmbedChildForm(form) takes it by
// reparenting it under dtlform.
void Tfrm_zdtl::EmbedChildForm()
{
    SetStatusText(PanelProgramId, ChildProgramID);
    const QString className = FormRegistry::class_name_for_program(ChildProgramID);
    std::unique_ptr<QWidget> widget;
    {
        BusyCursor busy;
        widget.reset(FormRegistry::create(className, nullptr));
    }
    if (!widget)
        raise_error(QStringLiteral("Class ") + className + QStringLiteral(" not found"));
    auto *form = qobject_cast<Tfrm_zdtlmas *>(widget.get());
    if (!form)
        raise_error(className + QStringLiteral(" is not a record-edit form"));
    widget.release();
    EmbedChildForm(form);
}

Tfrm_zdtlmas *Tfrm_zdtl::ChildForm() const
{
    return m_child;
}

// The settings are copied into the form before SetupChildMode and Prepare_screen run, so they are
// already in place during those calls.
void Tfrm_zdtl::EmbedChildForm(Tfrm_zdtlmas *form)
{
    SetStatusText(PanelProgramId, ChildProgramID);
    m_child = form;
    form->setParent(dtlform);
    // Qt::Widget turns the form from a top-level window into an ordinary child of dtlform.
    form->setWindowFlags(Qt::Widget);
    m_formLayout->addWidget(form);
    form->show();
    // a host opened without a caption of its own takes the form's
    if (windowTitle() == QLatin1String("Editing Generic Form") && !form->windowTitle().isEmpty())
        setWindowTitle(form->windowTitle());

    btn_updateandnext->setVisible(false);
    // Only insert, edit and copy have something to save; delete, status change and view keep the
    // save button and its Ctrl+Enter hidden.
    btn_ok->setVisible(Command == doInsert || Command == doEdit || Command == doCopy);

    form->KeyFieldName = KeyFieldName;
    form->ListProgramID = ListProgramID;
    form->LoadDocSettings(ChildProgramID);
    form->MasterFilter = MasterFilter;
    form->LinkFieldName = LinkFieldName;
    form->DetailOrderBy = DetailOrderBy;
    form->SetupChildMode(Command);
    // Entering any control of the form shows its field in the status bar.
    const QList<QWidget *> controls = form->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        set_event_handler(control, QStringLiteral("OnEnter"),
                          [this](QObject *sender) { ShowFieldInfo(sender); });
    }
    form->Prepare_screen();
}

// PrivateFormActivate is posted with a zero delay, so it runs after the show has finished. The
// QPointer copy lets the call be skipped if the form was deleted in between.
void Tfrm_zdtl::showEvent(QShowEvent *event)
{
    Tfrm_zform::showEvent(event);
    QPointer<Tfrm_zdtlmas> child = m_child;
    QTimer::singleShot(0, this, [child] {
        if (child)
            run_guarded([&] { child->PrivateFormActivate(); });
    });
}

void Tfrm_zdtl::closeChild()
{
    if (m_child)
        m_child->FormClose();
}

// MessageText keeps the question in the current language. Only an explicit Yes counts; any other
// answer returns false.
bool Tfrm_zdtl::askYes(const QString &chinese, const QString &english)
{
    MessageText = text_by_language(chinese, english);
    return show_message_kind(MessageText, mkConfirmation) == mrYes;
}

// Disabling dtlform blocks input to the form during a long step. processEvents without user input
// lets the bar paint without accepting clicks.
void Tfrm_zdtl::setBusy(bool on)
{
    ani_process->setVisible(on);
    dtlform->setEnabled(!on);
    if (on)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The Valid_ hook is called through a member pointer. A false result or a raise closes the form,
// and a raise is then rethrown to the caller. Insert, edit and copy return whatever exec returns.
// Delete and status change show the host without a modal loop. The guards are destroyed in reverse
// order, so setBusy(false) runs before closeChild and hide. This holds on a No, on success and
// when DeleteMaster raises. View and other commands go straight to exec with no hook asked.
int Tfrm_zdtl::RunEditCommand()
{
    if (!m_child)
        raise_error(QStringLiteral("Class ") + FormRegistry::class_name_for_program(ChildProgramID)
                    + QStringLiteral(" not found"));
    // A refusal closes the form; the exception goes on to the caller's handler.
    auto ask = [this](bool (Tfrm_zdtlmas::*hook)()) {
        bool ok = false;
        try {
            ok = (m_child->*hook)();
        } catch (...) {
            closeChild();
            throw;
        }
        if (!ok)
            closeChild();
        return ok;
    };
    switch (Command) {
    case doInsert:
    case doEdit:
    case doCopy: {
        bool (Tfrm_zdtlmas::*hook)() = Command == doInsert ? &Tfrm_zdtlmas::Valid_doinsert
                                       : Command == doEdit ? &Tfrm_zdtlmas::Valid_doedit
                                                           : &Tfrm_zdtlmas::Valid_docopy;
        if (!ask(hook))
            return QDialog::Rejected;
        return exec();
    }
    case doDel: {
        if (!ask(&Tfrm_zdtlmas::Valid_dodel))
            return QDialog::Rejected;
        show();
        auto done = qScopeGuard([this] {
            closeChild();
            hide();
        });
        if (!askYes(QStringLiteral("你确定要删除当前记录吗?"), QStringLiteral("Erase this Record Now?")))
            return QDialog::Rejected;
        BusyCursor busy;
        setBusy(true);
        auto idle = qScopeGuard([this] { setBusy(false); });
        m_child->DeleteMaster();
        return QDialog::Accepted;
    }
    case doChgStatus: {
        if (!ask(&Tfrm_zdtlmas::Valid_dochgstatus))
            return QDialog::Rejected;
        show();
        auto done = qScopeGuard([this] {
            closeChild();
            hide();
        });
        if (!askYes(QStringLiteral("你确定要 作废 当前记录吗?"),
                    QStringLiteral("Inactive/Cancel this Record Now?")))
            return QDialog::Rejected;
        BusyCursor busy;
        setBusy(true);
        auto idle = qScopeGuard([this] { setBusy(false); });
        m_child->CancelMasterStatus();
        return QDialog::Accepted;
    }
    default:
        return exec();
    }
}

// Raises while the form has a detail line open. Save and cancel both call it first, so neither
// acts on a half-edited line.
void Tfrm_zdtl::checkNoOpenLine()
{
    if (m_child && m_child->DetailLineOpen())
        raise_error(text_by_language(QStringLiteral("请先 保存 或 取消 下面的明细操作!"),
                                     QStringLiteral("Process the detail screen first!")));
}

// Panel_menu and dtlform stay disabled during the save so a second click cannot start another. The
// enable guard restores them, and hides the bar, on every exit, including silent_abort and a
// refusal raised by checkNoOpenLine or SaveMaster.
void Tfrm_zdtl::btn_okClick()
{
    if (!m_child)
        return;
    // what the focused control holds goes into its field first
    if (QWidget *focused = QApplication::focusWidget()) {
        if (TFieldLink *link = field_link_of(focused))
            link->updateRecord();
    }
    Panel_menu->setEnabled(false);
    dtlform->setEnabled(false);
    auto enable = qScopeGuard([this] {
        Panel_menu->setEnabled(true);
        dtlform->setEnabled(true);
        ani_process->setVisible(false);
    });
    checkNoOpenLine();
    if (!askYes(QStringLiteral("你确定要保存当前记录吗?"), QStringLiteral("Save this Record Now?")))
        silent_abort();
    // processEvents paints the busy bar before SaveMaster blocks.
    BusyCursor busy;
    ani_process->setVisible(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_child->SaveMaster();
    // SavedKeyValue is read from the form before closeChild closes it; the list uses it after
    // Accepted.
    SavedKeyValue = m_child->SavedKeyValue;
    closeChild();
    done(QDialog::Accepted);
}

// An open line refuses the cancel outright. A viewed record leaves without the question, and a
// host with no form just closes.
void Tfrm_zdtl::btn_cancelClick()
{
    checkNoOpenLine();
    if (Command != doView && m_child) {
        if (!askYes(QStringLiteral("你确定要取消当前的操作吗?"),
                    QStringLiteral("Cancel this Current Operation Now?")))
            silent_abort();
    }
    if (m_child)
        m_child->DtlCancel();
    closeChild();
    done(QDialog::Rejected);
}

// The form sees each key first and may zero it or set KeyHandled. A key the form zeroes goes no
// further. The form's handler runs even while the guard is set, so that key can still act inside
// the form before the host swallows it.
void Tfrm_zdtl::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    if (m_child) {
        m_child->FormKeyDown(key, shift);
        // Ctrl, Shift, Alt held down for the next key are no key of their own: they leave the guard set.
        const bool modifierOnly =
            key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta;
        if (m_child->KeyHandled && !modifierOnly) {
            m_child->KeyHandled = false;
            key = 0;
            return;
        }
        if (key == 0)
            return;
    }
    // Esc goes to btn_cancelClick; a refusal raised there reaches the caller of FormKeyDown.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        key = 0;
        btn_cancelClick();
        return;
    }
    if (enter && (shift & Qt::ControlModifier)) {
        key = 0;
        if (!btn_ok->isVisibleTo(this) || !m_child)
            return;
        // The guard outlives a refused save (a refusal raises out of btn_okClick): the next key that
        // reaches the host only clears it, so a key pressed while the refusal was shown (an Esc, another
        // Ctrl+Enter) does nothing; the one after it works.
        m_child->KeyHandled = true;
        btn_okClick();
        return;
    }
    if (enter && (shift & Qt::ShiftModifier)) {
        key = 0; // save and next is not offered
        return;
    }
    // F2–F5 are line commands; runLineCommand drops them when the form has no line pages.
    switch (key) {
    case Qt::Key_F2:
        key = 0;
        ActionNewCmdExecute();
        break;
    case Qt::Key_F3:
        key = 0;
        ActionEditCmdExecute();
        break;
    case Qt::Key_F4:
        key = 0;
        ActionDeleteCmdExecute();
        break;
    case Qt::Key_F5:
        key = 0;
        ActionViewCmdExecute();
        break;
    default:
        break;
    }
}

void Tfrm_zdtl::runLineCommand(Tdostatus command)
{
    if (m_child && m_child->HasLinePages())
        m_child->RunLineCommand(command);
}

void Tfrm_zdtl::ActionNewCmdExecute()
{
    runLineCommand(doInsert);
}

void Tfrm_zdtl::ActionEditCmdExecute()
{
    runLineCommand(doEdit);
}

void Tfrm_zdtl::ActionDeleteCmdExecute()
{
    runLineCommand(doDel);
}

void Tfrm_zdtl::ActionViewCmdExecute()
{
    runLineCommand(doView);
}

// Only a field-linked control with a field, or a plain text edit (shown as "Memo", size 0),
// updates the status bar. For example, a required text field CODE of size 10 shows "Field Name:
// CODE     Size: 10 (Required)".
void Tfrm_zdtl::ShowFieldInfo(QObject *control)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget)
        return;
    QString name;
    int size = 0;
    bool required = false;
    if (TFieldLink *link = field_link_of(widget)) {
        const TDataField *f = link->field();
        if (!f)
            return;
        name = f->FieldName();
        size = field_info_size(f);
        required = m_child && m_child->isRequiredField(name);
    } else if (qobject_cast<QPlainTextEdit *>(widget)) {
        name = QStringLiteral("Memo");
    } else {
        return;
    }
    SetStatusText(PanelMsg, QStringLiteral("Field Name: ") + name + QStringLiteral("     Size: ")
                                + QString::number(size)
                                + (required ? QStringLiteral(" (Required)") : QString()));
}

// A close that did not come from a successful save discards the form's pending changes.
// run_guarded keeps a raise there from stopping the close.
void Tfrm_zdtl::FormClose(QCloseEvent *event)
{
    Tfrm_zform::FormClose(event);
    if (m_child && result() != QDialog::Accepted)
        run_guarded([this] { m_child->DtlCancel(); });
    closeChild();
}

#include "moc_zdtl.cpp"
