/*
 * Keeps one control and one dataset field in step in both directions. The constructor wires the
 * control's own change signals to userChanged, which marks the link modified and puts the dataset
 * into edit state. Its finishing signals, and focus loss seen by the event filter, go to commit,
 * which writes controlValue into the field through updateRecord. Dataset moves, resets, state
 * changes and row changes call refresh, which shows the field again through showValue with
 * m_loading set, so the control's own signals are ignored meanwhile. applyReadOnly keeps the
 * read-only flag the screen set apart from the one the link set, and focus_field_control finds and
 * focuses the shown control bound to a field.
 */
#include "framework/field_link.h"

#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/client/field_focus.h"
#include "framework/error_guard.h"
#include "framework/widget_helpers.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// The date the in-house date edits show empty: the system's date zero.
const QDate NullDate(1899, 12, 30);

// Qt shows the special value text while the edit holds its minimum, so an edit whose minimum is
// the date zero shows that date as empty; a set but empty text still counts, since only a null
// string is excluded.
bool is_null_date_edit(const QDateTimeEdit *edit)
{
    return edit->minimumDate() == NullDate && !edit->specialValueText().isNull();
}

// The edits whose typing the link allows or stops: those with a read-only flag of their own.
bool has_read_only_flag(const QWidget *control)
{
    // QCheckBox, QComboBox and QLabel are left out, so applyReadOnly leaves them alone.
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QPlainTextEdit *>(control)
           || qobject_cast<const QTextEdit *>(control) || qobject_cast<const QAbstractSpinBox *>(control);
}

bool read_only_flag(const QWidget *control)
{
    // Read through the Qt property so that one call covers every class has_read_only_flag accepts;
    // a widget without the property gives an invalid variant, which reads as false.
    return control->property("readOnly").toBool();
}

} // namespace

// The link is a child of the control, so it is deleted with it, and field_link_of finds it again
// by the object name set below.
TFieldLink::TFieldLink(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName)
    : QObject(control)
    , m_control(control)
    , m_dataset(dataset)
    , m_fieldName(fieldName)
{
    setObjectName(QStringLiteral("FieldLink"));
    // The filter sees the control's focus loss and read-only changes; see eventFilter.
    control->installEventFilter(this);

    // Only the first matching class is wired, and QDateEdit falls into the QDateTimeEdit branch
    // because it derives from it; a control of none of these classes, such as a QLabel, only shows
    // values.
    if (auto *edit = qobject_cast<QLineEdit *>(control)) {
        // textEdited fires only for typing, not for setText, so a refresh cannot mark a line edit
        // modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { userChanged(); });
        connect(edit, &QLineEdit::editingFinished, this, [this] { commit(); });
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control)) {
        // textChanged also fires when the program sets the text; userChanged tells the two apart
        // by focus.
        connect(memo, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
    } else if (auto *rich = qobject_cast<QTextEdit *>(control)) {
        connect(rich, &QTextEdit::textChanged, this, [this] { userChanged(); });
    } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
        // A click is both the change and its end, so the value is written at once.
        connect(check, &QCheckBox::clicked, this, [this] {
            userChanged();
            commit();
        });
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // currentTextChanged also fires when refresh selects an item; m_loading drops those calls.
        connect(combo, &QComboBox::currentTextChanged, this, [this] { userChanged(); });
        // activated comes only from the user choosing an item, unlike currentTextChanged.
        connect(combo, &QComboBox::activated, this, [this] { commit(); });
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(control)) {
        connect(date, &QDateTimeEdit::dateTimeChanged, this, [this] { userChanged(); });
        connect(date, &QDateTimeEdit::editingFinished, this, [this] { commit(); });
    } else if (auto *number = qobject_cast<QDoubleSpinBox *>(control)) {
        connect(number, &QDoubleSpinBox::valueChanged, this, [this] { userChanged(); });
        connect(number, &QDoubleSpinBox::editingFinished, this, [this] { commit(); });
    } else if (auto *integer = qobject_cast<QSpinBox *>(control)) {
        connect(integer, &QSpinBox::valueChanged, this, [this] { userChanged(); });
        connect(integer, &QSpinBox::editingFinished, this, [this] { commit(); });
    }

    // Without a dataset nothing ever refreshes the control after bind_field's first refresh.
    if (dataset) {
        connect(dataset, &TdbOClientDataset::currentRowChanged, this, [this] { refresh(); });
        connect(dataset, &TdbOClientDataset::dataReset, this, [this] { refresh(); });
        connect(dataset, &TdbOClientDataset::stateChanged, this, [this](TDataSetState state) {
            // A post or cancel ends what was typed; an edit that has begun keeps it.
            if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
                refresh();
            else if (!m_modified)
                refresh();
        });
        // A change of another row, or of this row while the user has typed here, leaves the
        // control alone, so a recalculated row does not wipe typing that is still pending.
        connect(dataset, &TdbOClientDataset::rowChanged, this, [this](int row) {
            if (!m_modified && m_dataset && row == m_dataset->CurrentRow())
                refresh();
        });
    }
}

TDataField *TFieldLink::field() const
{
    // A closed dataset gives nullptr, so the control shows empty and read-only until the dataset
    // opens.
    return m_dataset && m_dataset->Active() ? m_dataset->FindField(m_fieldName) : nullptr;
}

// Used only by check boxes on non-boolean fields: showValue compares the field text with checked,
// ignoring case, and controlValue writes one of the two strings. The refresh shows the new mapping
// at once.
void TFieldLink::setCheckValues(const QString &checked, const QString &unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

// m_modified is cleared first, so anything typed and not yet committed is dropped; m_loading
// around showValue keeps the signals the control emits while being filled from counting as typing.
void TFieldLink::refresh()
{
    if (!m_control)
        return;
    m_loading = true;
    m_modified = false;
    showValue(field());
    m_loading = false;
}

void TFieldLink::showValue(const TDataField *f)
{
    // No current row (CurrentRow below zero) shows empty values, the same as a missing field.
    const bool hasRow = f && m_dataset->CurrentRow() >= 0;
    const QVariant value = hasRow ? f->value() : QVariant();
    QWidget *c = m_control;
    // A missing field, a read-only field or a read-only dataset each lock the control.
    applyReadOnly(!f || f->ReadOnly() || m_dataset->ReadOnly());

    if (auto *edit = qobject_cast<QLineEdit *>(c)) {
        edit->setText(hasRow ? f->asString() : QString());
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(c)) {
        memo->setPlainText(hasRow ? f->asString() : QString());
    } else if (auto *rich = qobject_cast<QTextEdit *>(c)) {
        rich->setPlainText(hasRow ? f->asString() : QString());
    } else if (auto *check = qobject_cast<QCheckBox *>(c)) {
        bool ticked = false;
        // A null value leaves the box unticked whatever the mapping. With the default mapping, a
        // field holding "y" ticks the box; "N" or "X" leaves it unticked.
        if (hasRow && !f->isNull())
            ticked = f->DataType() == TFieldType::ftBoolean
                         ? f->asBoolean()
                         : f->asString().compare(m_checked, Qt::CaseInsensitive) == 0;
        check->setChecked(ticked);
    } else if (auto *combo = qobject_cast<QComboBox *>(c)) {
        const QString text = hasRow ? f->asString() : QString();
        // An editable combo shows any text; a fixed one selects the matching item, and findText
        // gives -1 when none matches, which clears the selection.
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    } else if (auto *date = qobject_cast<QDateTimeEdit *>(c)) {
        // A null value puts an in-house date edit on the date zero, where it shows its special
        // text; any other date edit goes to its minimum.
        if (!value.isValid() || value.isNull())
            date->setDateTime(is_null_date_edit(date) ? QDateTime(NullDate, QTime(0, 0))
                                                      : date->minimumDateTime());
        else if (f->DataType() == TFieldType::ftDate)
            date->setDate(f->asDate());
        else
            date->setDateTime(f->asDateTime());
    } else if (auto *number = qobject_cast<QDoubleSpinBox *>(c)) {
        // Spin boxes have no empty state, so without a row they show 0.
        number->setValue(hasRow ? f->asFloat() : 0.0);
    } else if (auto *integer = qobject_cast<QSpinBox *>(c)) {
        integer->setValue(hasRow ? f->asInteger() : 0);
    } else if (auto *label = qobject_cast<QLabel *>(c)) {
        label->setText(hasRow ? f->asString() : QString());
    }
}

void TFieldLink::applyReadOnly(bool fieldReadOnly)
{
    QWidget *c = m_control;
    if (!has_read_only_flag(c))
        return;
    // What the screen made read-only (a name beside its lookup) stays so: the link only takes back what it
    // set itself for a field that could not be written.
    const bool byScreen = is_show_only(c) || (read_only_flag(c) && !m_readOnlyByLink);
    // If the screen set readOnly first, m_readOnlyByLink is false, byScreen is true, and a field
    // that becomes writable leaves the control locked. If the link set it, m_readOnlyByLink is
    // true, byScreen is false, and the flag is taken back.
    const bool readOnly = fieldReadOnly || byScreen;
    if (read_only_flag(c) != readOnly) {
        // Marks any ReadOnlyChange event sent while the flag is set as the link's own, so
        // eventFilter does not hand the flag to the screen.
        m_applyingReadOnly = true;
        c->setProperty("readOnly", readOnly);
        m_applyingReadOnly = false;
    }
    // Recorded after the change, so the next refresh can tell its own lock from the screen's.
    m_readOnlyByLink = readOnly && !byScreen;
    // only on a change: the colour of an edit that takes input is the screen's
    if (readOnly != m_lookReadOnly) {
        show_read_only_look(c, readOnly);
        m_lookReadOnly = readOnly;
    }
}

// Turns the control's state into the value to store: text from text controls and combos, a bool or
// one of the check strings from a check box, a date or date-time by field type, numbers from spin
// boxes. A label or any other class gives an invalid variant.
QVariant TFieldLink::controlValue() const
{
    QWidget *c = m_control;
    const TDataField *f = field();
    if (auto *edit = qobject_cast<QLineEdit *>(c))
        return edit->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(c))
        return memo->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(c))
        return rich->toPlainText();
    if (auto *check = qobject_cast<QCheckBox *>(c)) {
        if (f && f->DataType() == TFieldType::ftBoolean)
            return check->isChecked();
        return check->isChecked() ? m_checked : m_unchecked;
    }
    if (auto *combo = qobject_cast<QComboBox *>(c))
        return combo->currentText();
    if (auto *date = qobject_cast<QDateTimeEdit *>(c)) {
        // An in-house date edit set back to 1899-12-30 stores null, not that date.
        if (is_null_date_edit(date) && date->date() == NullDate)
            return QVariant();
        if (f && f->DataType() == TFieldType::ftDate)
            return date->date();
        return date->dateTime();
    }
    if (auto *number = qobject_cast<QDoubleSpinBox *>(c))
        return number->value();
    if (auto *integer = qobject_cast<QSpinBox *>(c))
        return integer->value();
    return QVariant();
}

// Starts the edit at the first keystroke, so the dataset is already in edit state while the user
// types.
void TFieldLink::userChanged()
{
    if (m_loading || !m_control)
        return;
    // Programs fill controls too; only what the user does counts, and a plain text edit tells no
    // difference, so a change while the control has no focus is taken as the program's.
    if (qobject_cast<QPlainTextEdit *>(m_control) || qobject_cast<QTextEdit *>(m_control)) {
        if (!m_control->hasFocus())
            return;
    }
    m_modified = true;
    // When the guarded Edit fails, refresh puts the field's value back and clears the modified
    // flag.
    const bool ok = run_guarded([this] {
        TDataField *f = field();
        if (f && m_dataset->State() == TDataSetState::dsBrowse)
            m_dataset->Edit();
    });
    if (!ok)
        refresh();
}

// When Edit or setValue raises, m_modified is still true, because it is cleared only after
// setValue returns; commit's refresh is what clears it then.
void TFieldLink::updateRecord()
{
    if (!m_modified)
        return;
    TDataField *f = field();
    // With no field or no row there is nowhere to write, so the typing is dropped.
    if (!f || m_dataset->CurrentRow() < 0) {
        m_modified = false;
        return;
    }
    // Covers a direct call without userChanged, and a dataset that went back to browse after the
    // typing began.
    if (m_dataset->State() == TDataSetState::dsBrowse)
        m_dataset->Edit();
    const QVariant value = controlValue();
    f->setValue(value);
    m_modified = false;
}

// Runs from each finishing signal and from focus loss, often twice for one edit (a line edit's
// editingFinished and then FocusOut); m_modified makes every later call do nothing.
void TFieldLink::commit()
{
    if (m_loading || !m_modified)
        return;
    if (!run_guarded([this] { updateRecord(); }))
        refresh();
}

bool TFieldLink::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control && event->type() == QEvent::FocusOut)
        commit();
    // The screen set the read-only state itself: from now on it is the screen's.
    if (watched == m_control && event->type() == QEvent::ReadOnlyChange && !m_applyingReadOnly)
        m_readOnlyByLink = false;
    // The base filter returns false, so the control still receives every event.
    return QObject::eventFilter(watched, event);
}

TFieldLink *bind_field(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName)
{
    // Deleting the old link also disconnects it, so a control is never driven by two links; with
    // no earlier link nothing is deleted.
    delete field_link_of(control);
    auto *link = new TFieldLink(control, dataset, fieldName);
    link->refresh();
    return link;
}

TFieldLink *bind_sized(QWidget *control, TdbOClientDataset *dataset, const QString &fieldName)
{
    TFieldLink *link = bind_field(control, dataset, fieldName);
    // QLineEdit's own limit: the editor was given no length
    constexpr int kNoLength = 32767;
    auto *edit = qobject_cast<QLineEdit *>(control);
    // 32767 is the length a QLineEdit starts with; any other value was set by the screen and is
    // kept.
    if (!edit || edit->maxLength() != kNoLength)
        return link;
    // FindField, not the link's field: a closed dataset has its layout's fields
    if (const TDataField *f = dataset ? dataset->FindField(fieldName) : nullptr;
        f && f->DataType() == TFieldType::ftString && f->Size() > 0)
        edit->setMaxLength(f->Size());
    return link;
}

TFieldLink *field_link_of(const QWidget *control)
{
    // Only direct children are searched, so a link belonging to a child widget is not reported as
    // its parent's.
    return control ? control->findChild<TFieldLink *>(QStringLiteral("FieldLink"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

namespace {

// Gives the focus to its control as soon as the control can take it: a save runs with its screen
// disabled, so a refusal from inside it is answered once the screen is enabled again.
class FocusWhenEnabled : public QObject
{
public:
    static constexpr QLatin1StringView Name{"FocusWhenEnabled"};

    // Parented to the control, so it is deleted with the control if the control is never enabled
    // again.
    explicit FocusWhenEnabled(QWidget *control)
        : QObject(control)
        , m_control(control)
    {
        setObjectName(Name);
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts once: after the first enable it focuses the control and schedules its own deletion.
        if (watched == m_control && event->type() == QEvent::EnabledChange && m_control->isEnabled()) {
            focus_control(m_control);
            deleteLater();
        }
        // The event is never swallowed.
        return false;
    }

private:
    QWidget *m_control;
};

} // namespace

void focus_field_control(TDataField *field)
{
    if (!field)
        return;
    QWidget *chosen = nullptr;
    // Walks every widget of the application, so the cost grows with the number of widgets open.
    for (QWidget *w : QApplication::allWidgets()) {
        const TFieldLink *link = field_link_of(w);
        // The field object is compared, not its name, so a control bound to a field of the same
        // name in another dataset is skipped.
        if (!link || !w->isVisible() || link->field() != field)
            continue;
        chosen = w;
        // The first match stays as a fallback, and a match on the active window wins and ends the
        // search. With matches on an inactive window and then an active one, the second is chosen.
        if (w->isActiveWindow())
            break;
    }
    if (!chosen)
        return;
    // A disabled control cannot take focus yet. The name lookup keeps a second refusal from adding
    // another waiting helper, so at most one waits per control.
    if (chosen->isEnabled())
        focus_control(chosen);
    else if (!chosen->findChild<QObject *>(FocusWhenEnabled::Name, Qt::FindDirectChildrenOnly))
        new FocusWhenEnabled(chosen);
}

void install_field_focus()
{
    set_focus_field_handler(focus_field_control);
}

#include "moc_field_link.cpp"
