/*
 * Adapts the shared document screen to the trustee screens: English captions and tooltips, an exit
 * that asks before closing and refuses while a detail is open, a delete that lets the document
 * refuse before asking, and a save whose known refusals are turned into English. SaveAndClose runs
 * the steps in order: commit editors, the base OK question, the caller's checks, then
 * Session().Save() with the window disabled. The case-number helpers build an upper-case field and
 * a picker button, and PickCase copies a picked case into the record only while it is being
 * edited.
 */
#include "trustee/trustee_document.h"

#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/request_errors.h"
#include "dataaccess/document/document_session.h"
#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/routines/message_box.h"
#include "framework/error_guard.h"
#include "framework/lookup_picker.h"
#include "framework/upper_case_input.h"
#include "trustee/jobcase_rules.h"
#include "trustee/english_boxes.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

const QString Tfrm_trusteedocument::kFinishEditing = QStringLiteral("Please finish editing !");

// Only the row-changed and number-taken messages are translated; anything else comes back
// unchanged, which SaveAndClose takes as the sign to rethrow the original error. The number-taken
// comparison is skipped when number is empty.
QString english_save_refusal(const QString &message, const QString &number)
{
    if (message == row_changed_message())
        return row_changed_message_english();
    if (!number.isEmpty() && message == number_taken_message(number))
        return number_taken_message(number, QStringLiteral("E"));
    return message;
}

Tfrm_trusteedocument::Tfrm_trusteedocument(const TDocumentDefinition &definition, QWidget *parent)
    : Tfrm_zdocument(definition, parent)
{
    speak_english_in_boxes(this);
    PC_detail->setTabText(PC_detail->indexOf(tabLIST), QStringLiteral("List"));
    PC_detail->setTabText(PC_detail->indexOf(tabDETAIL), QStringLiteral("Detail"));
    // Each entry: the button, its caption, and a tooltip naming its shortcut.
    const std::tuple<QToolButton *, const char *, const char *> buttons[] = {
        {btn_detailnew, "New", "F2 - New Record"},       {btn_detailedit, "Edit", "F3 - Edit Record"},
        {btn_detaildel, "Delete", "F4 - Delete Record"}, {btn_DetailView, "View", "F6 - View Record"},
        {btn_detailok, "Accept", "ctrl+Enter - Accept"}, {btn_detailcancel, "Reject", "Esc - Reject"},
    };
    for (const auto &[button, text, hint] : buttons) {
        button->setText(QString::fromLatin1(text));
        button->setToolTip(QString::fromLatin1(hint));
    }
    // Exit asks its own question.
    disconnect(btn_exit, nullptr, this, nullptr);
    // Connected after the disconnect, so a click runs only this screen's exit and not the base
    // handler as well.
    connect(btn_exit, &QToolButton::clicked, this, guarded(this, [this] { btn_exitClick(); }));
}

Tfrm_trusteedocument::~Tfrm_trusteedocument() = default;

void Tfrm_trusteedocument::FormKeyDown(int &key, Qt::KeyboardModifiers shift)
{
    // Esc on the list page runs this screen's exit and its question.
    if (key == Qt::Key_Escape && !DetailShown()) {
        // Zeroing key marks it as handled before the exit runs.
        key = 0;
        btn_exitClick();
        return;
    }
    Tfrm_zdocument::FormKeyDown(key, shift);
}

void Tfrm_trusteedocument::btn_detaildelClick()
{
    // Does nothing outside edit mode or when the lines dataset is empty.
    if (!Editing() || ds_qxl->IsEmpty())
        return;
    // The document's refusal comes before the question.
    if (const auto &check = Definition().CheckDeleteLine)
        check(Session());
    // A CheckDeleteLine that raises has already ended the delete, so the user is never asked about
    // a line that may not go.
    if (ask_yes_cancel(QStringLiteral("Delete this detail?"), true) != mrYes)
        return;
    Session().DeleteLine();
    UpdateLineButtons();
    UpdateActions();
}

void Tfrm_trusteedocument::btn_exitClick()
{
    // Raising here stops the exit before the question while the detail page is open.
    if (DetailShown())
        raise_error(kFinishEditing);
    if (ask_yes_cancel(QStringLiteral("Close Now?"), true) != mrYes)
        return;
    Session().Close();
    close();
}

QString Tfrm_trusteedocument::SavedText(const QString &number) const
{
    Q_UNUSED(number);
    // number is ignored; the text depends only on whether the screen was opened as new.
    return OpenMode == omNew ? QStringLiteral("New Completed!") : QStringLiteral("Edit Completed!");
}

QString Tfrm_trusteedocument::SaveAndClose(const std::function<void()> &checksFirst)
{
    CommitEditors();
    // Nothing being edited: the window just closes and the number is empty.
    if (!Editing()) {
        close();
        return QString();
    }
    Tfrm_zsimple::btn_okClick(); // the question; any answer but Yes ends here silently
    // Committed again after the question so the caller's checks read the latest editor text.
    CommitEditors();
    if (checksFirst)
        checksFirst();
    if (DetailShown())
        raise_error(kFinishEditing);
    QString number;
    {
        // The request waits in an event loop: no click may reach the screen meanwhile.
        setEnabled(false);
        // The guard re-enables the window on every exit from this block, including a thrown error.
        auto restore = qScopeGuard([this] { setEnabled(true); });
        BusyCursor busy;
        try {
            number = Session().Save();
        } catch (const AppError &e) {
            // the trustee screens speak English, the save's refusals too
            const QString numberField = Definition().NumberField;
            // The trimmed header number is what a number-taken message would quote; it is empty
            // when the definition has no number field.
            const QString english = english_save_refusal(
                e.message(), numberField.isEmpty() ? QString() : Session().HeaderTrimmed(numberField));
            // A message that was not translated is rethrown unchanged, keeping the original error.
            if (english == e.message())
                throw;
            raise_error(english);
        }
    }
    // Reached only after a successful save: the message is shown, then the window closes and the
    // saved number is returned.
    show_message_kind(SavedText(number), mkInformation);
    close();
    return number;
}

QLineEdit *Tfrm_trusteedocument::CaseNoField(QWidget *panel)
{
    return upper_case_input(TextField(panel, "editCaseNo", QStringLiteral("CASENO")));
}

QToolButton *Tfrm_trusteedocument::CaseButton(QWidget *panel, const std::function<void()> &onPick)
{
    QToolButton *b = Button(panel, "editCaseNoBtn", QStringLiteral("&2"), onPick);
    b->setToolTip(QStringLiteral("Job Case Search"));
    return b;
}

void Tfrm_trusteedocument::OnEnter(QLineEdit *edit, const std::function<void()> &onEnter)
{
    connect(edit, &QLineEdit::returnPressed, this, guarded(this, onEnter));
}

void Tfrm_trusteedocument::PickCase(QLineEdit *edit, TdbOClientDataset *record, const char *column)
{
    lookup_picker(QStringLiteral("Job Case Search"), QStringLiteral("JOBCASEMAS"), QStringLiteral("caseno"),
                  jobcase_pick_condition(), edit);
    const QString picked = edit->text().trimmed();
    // Writes only while the record is in edit and the pick differs from the stored value, so an
    // unchanged pick leaves the record untouched.
    if (is_editing(record) && picked != field_trimmed(record, column))
        set_field(record, column, picked);
}

#include "moc_trustee_document.cpp"
