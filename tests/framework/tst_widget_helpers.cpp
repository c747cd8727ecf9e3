/*
 * Exercises the form helpers on real widgets and a small in-memory dataset. The areas covered are
 * range checks on pairs of edits, enabling controls from the read-only state of their bound
 * fields, the colours and Tab behaviour of read-only and disabled edits, event handlers attached
 * by name, focus moves that write typed text to the field, and making and running forms under the
 * busy cursor. fill_helper_items gives a test one posted row with CODE read-only, and makeControl
 * builds and binds a control by kind. showActive comes before every focus check, because a widget
 * in an inactive window reports no focus. ProbeDialog records in static members, cleared by
 * reset(), what a form saw while the helper made and ran it.
 */
#include "framework/widget_helpers.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/message_box.h"
#include "framework/busy_cursor_qt.h"
#include "framework/field_link.h"
#include "framework/form_registry.h"
#include "framework/kwedits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// CODE is read-only, the rest writable.
void fill_helper_items(TdbOClientDataset &ds)
{
    ds.AddFieldDef(QStringLiteral("CODE"), TFieldType::ftString, 10);
    ds.AddFieldDef(QStringLiteral("NAME"), TFieldType::ftString, 40);
    ds.AddFieldDef(QStringLiteral("REMARK"), TFieldType::ftMemo);
    ds.AddFieldDef(QStringLiteral("KIND"), TFieldType::ftString, 10);
    ds.AddFieldDef(QStringLiteral("DAY"), TFieldType::ftDate);
    ds.AddFieldDef(QStringLiteral("FLAG"), TFieldType::ftString, 1);
    ds.AddFieldDef(QStringLiteral("AMOUNT"), TFieldType::ftFloat);
    // All field definitions have to come before CreateDataSet. Only CODE, NAME, FLAG and AMOUNT
    // receive values; REMARK, KIND and DAY stay empty.
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE"))->setValue(QStringLiteral("A1"));
    ds.FieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("bolt"));
    ds.FieldByName(QStringLiteral("FLAG"))->setValue(QStringLiteral("Y"));
    ds.FieldByName(QStringLiteral("AMOUNT"))->setValue(12.5);
    ds.Post();
    // CODE is made read-only only after the row is posted, so "A1" is written first.
    ds.FieldByName(QStringLiteral("CODE"))->setReadOnly(true);
    // First leaves the dataset on its single row.
    ds.First();
}

bool showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // Returns false when the window does not become active within the default wait; every caller
    // QVERIFYs the result.
    return QTest::qWaitForWindowActive(&window);
}

// A control of the given kind, bound to field when one is named.
QWidget *makeControl(const QString &kind, QWidget *parent, TdbOClientDataset *ds, const QString &field)
{
    QWidget *control = nullptr;
    // Any kind not listed, such as "button", falls through to a push button. The dataset is used
    // only when a field is named, so it may be null when field is empty.
    if (kind == QLatin1String("edit"))
        control = new QLineEdit(parent);
    else if (kind == QLatin1String("combo"))
        control = new QComboBox(parent);
    else if (kind == QLatin1String("memo"))
        control = new QPlainTextEdit(parent);
    else if (kind == QLatin1String("date"))
        control = new TKWDBDateEdit(parent);
    else if (kind == QLatin1String("check"))
        control = new QCheckBox(QStringLiteral("Flag"), parent);
    else if (kind == QLatin1String("currency"))
        control = new TKWCurrencyEdit(parent);
    else if (kind == QLatin1String("dbcurrency"))
        control = new TKWDBCurrencyEdit(parent);
    else
        control = new QPushButton(QStringLiteral("OK"), parent);
    if (!field.isEmpty())
        bind_field(control, ds, field);
    return control;
}

// Records the cursor and modal state the form sees, and whether it was freed.
class ProbeDialog : public QDialog
{
    Q_OBJECT
public:
    // These are static so they outlive the dialog: modalForm reads them after run_modal_form has
    // destroyed it.
    static inline bool throwInCtor = false;
    static inline bool throwInExec = false;
    static inline int destroyed = 0;
    // The value -1 means that point was never reached.
    static inline int busyAtCreate = -1;
    static inline int busyAtExec = -1;
    static inline bool modalWithoutOwner = false;

    explicit ProbeDialog(QWidget *parent = nullptr)
        : QDialog(parent)
    {
        // The busy-cursor depth is taken before any throw, so it is recorded even for a
        // constructor that raises.
        busyAtCreate = BusyCursor::depth();
        if (throwInCtor)
            throw AppError(QStringLiteral("cannot create"));
    }
    // Counts deletions. modalForm expects exactly one after a run that was constructed, including
    // a run whose exec raised.
    ~ProbeDialog() override { ++destroyed; }

    int exec() override
    {
        busyAtExec = BusyCursor::depth();
        if (throwInExec)
            throw AppError(QStringLiteral("cannot run"));
        // A zero-delay timer fires only once exec's event loop is running, that is while the
        // dialog is shown modally. It records the modal state and then accepts, so exec returns
        // without any input.
        QTimer::singleShot(0, this, [this] {
            modalWithoutOwner = isModal() && isVisible() && !parentWidget();
            accept();
        });
        return QDialog::exec();
    }

    // Called before each run, because the static values would otherwise carry over from the
    // previous run or data row.
    static void reset()
    {
        throwInCtor = throwInExec = modalWithoutOwner = false;
        destroyed = 0;
        busyAtCreate = busyAtExec = -1;
    }
};

} // namespace

class tst_widget_helpers : public QObject
{
    Q_OBJECT

private slots:
    // Installs the Qt busy cursor once, before any test. The form tests then check that no
    // override cursor is left behind.
    void initTestCase() { install_qt_busy_cursor(); }
    void editRange_data();
    void editRange();
    void dateEditRange_data();
    void dateEditRange();
    void readOnlyByControlClass_data();
    void readOnlyByControlClass();
    void onlyDirectChildrenAreVisited();
    void colours_data();
    void colours();
    void eventHandler();
    void focusControl();
    void focusNextWritesTheField();
    void readOnlyEditsLookReadOnly_data();
    void readOnlyEditsLookReadOnly();
    void tabPassesReadOnlyEdits();
    void valuesThatCannotChange_stayReadable();
    void modalForm_data();
    void modalForm();
    void modalFormOfUnknownClass();
};

void tst_widget_helpers::editRange_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in order") << "A"
                              << "B" << false << false;
    QTest::newRow("equal") << "A"
                           << "A" << false << false;
    // With allowEmpty true, a reversed range is still refused, so the flag does not relax the
    // ordering rule.
    QTest::newRow("reversed") << "B"
                              << "A" << true << true;
    QTest::newRow("both empty allowed") << ""
                                        << "" << true << false;
    // Both edits empty is refused only when allowEmpty is false. The two one-sided rows pass even
    // with it false, so the flag matters only when both are empty.
    QTest::newRow("both empty not allowed") << ""
                                            << "" << false << true;
    QTest::newRow("only from") << "B"
                               << "" << false << false;
    QTest::newRow("only to") << ""
                             << "A" << false << false;
    // "a" (code 97) sorts after "B" (code 66), so this pair is refused: the texts are compared by
    // character code, not ignoring case.
    QTest::newRow("character-code order") << "a"
                                          << "B" << true << true;
}

void tst_widget_helpers::editRange()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, refused);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *fromEdit = new QLineEdit(from, &window);
    auto *toEdit = new QLineEdit(to, &window);
    auto *other = new QPushButton(QStringLiteral("Run"), &window);
    for (QWidget *w :
         {static_cast<QWidget *>(fromEdit), static_cast<QWidget *>(toEdit), static_cast<QWidget *>(other)})
        layout->addWidget(w);
    QVERIFY(showActive(window));
    // Focus starts on the third widget, so a refusal is visible as the focus moving to the
    // from-edit.
    other->setFocus();

    QString message;
    try {
        check_edit_range(fromEdit, toEdit, allowEmpty);
    } catch (const AppError &e) {
        message = e.message();
    }
    QCOMPARE(message, refused ? QStringLiteral("Input Range Error!") : QString());
    QCOMPARE(fromEdit->hasFocus(), refused);
    QCOMPARE(other->hasFocus(), !refused);

    // The framed edits follow the same rule.
    other->setFocus();
    bool lmdRefused = false;
    try {
        check_lmdedit_range(fromEdit, toEdit, allowEmpty);
    } catch (const AppError &) {
        lmdRefused = true;
    }
    QCOMPARE(lmdRefused, refused);
}

void tst_widget_helpers::dateEditRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("refused");
    QTest::newRow("in order") << QDate(2026, 1, 1) << QDate(2026, 1, 31) << false;
    QTest::newRow("same day") << QDate(2026, 1, 5) << QDate(2026, 1, 5) << false;
    QTest::newRow("from later") << QDate(2026, 2, 1) << QDate(2026, 1, 31) << true;
    // Two cleared edits pass, as does a cleared from-edit with a to-date set.
    QTest::newRow("both empty") << QDate() << QDate() << false;
    QTest::newRow("empty from") << QDate() << QDate(2026, 1, 31) << false;
    // An empty edit holds the date zero, so an open to-date is refused.
    QTest::newRow("empty to") << QDate(2026, 1, 1) << QDate() << true;
}

void tst_widget_helpers::dateEditRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, refused);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *fromEdit = new TKWDateEdit(&window);
    auto *toEdit = new TKWDateEdit(&window);
    auto *other = new QPushButton(QStringLiteral("Run"), &window);
    for (QWidget *w :
         {static_cast<QWidget *>(fromEdit), static_cast<QWidget *>(toEdit), static_cast<QWidget *>(other)})
        layout->addWidget(w);
    // An absent date is made by clearing the edit, not by setting an invalid date.
    from.isValid() ? fromEdit->setDate(from) : fromEdit->clear();
    to.isValid() ? toEdit->setDate(to) : toEdit->clear();
    QVERIFY(showActive(window));
    other->setFocus();

    QString message;
    try {
        check_date_edit_range(fromEdit, toEdit);
    } catch (const AppError &e) {
        message = e.message();
    }
    QCOMPARE(message, refused ? QStringLiteral("Input Range Error!") : QString());
    QCOMPARE(toEdit->hasFocus(), refused); // the to-date takes the focus, not the from-date
    // The from-edit never takes the focus, whether or not the range is refused.
    QVERIFY(!fromEdit->hasFocus());
    QCOMPARE(other->hasFocus(), !refused);
}

void tst_widget_helpers::readOnlyByControlClass_data()
{
    // Columns: the control kind, the field it is bound to (empty for none), whether the control
    // itself is read-only, its enabled state beforehand, and the enabled state expected after the
    // helper.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("controlReadOnly");
    QTest::addColumn<bool>("startEnabled");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("edit on writable field") << "edit"
                                            << "NAME" << false << false << true;
    QTest::newRow("edit on read-only field") << "edit"
                                             << "CODE" << false << true << false;
    QTest::newRow("read-only edit on writable field") << "edit"
                                                      << "NAME" << true << true << false;
    // An unbound control that is read-only itself is still enabled, so the control's own read-only
    // flag counts only when a field is bound.
    QTest::newRow("unbound read-only edit") << "edit"
                                            << "" << true << false << true;
    QTest::newRow("combo on writable field") << "combo"
                                             << "KIND" << false << false << true;
    QTest::newRow("combo on read-only field") << "combo"
                                              << "CODE" << false << true << false;
    QTest::newRow("memo on writable field") << "memo"
                                            << "REMARK" << false << false << true;
    QTest::newRow("memo on read-only field") << "memo"
                                             << "CODE" << false << true << false;
    QTest::newRow("read-only memo") << "memo"
                                    << "REMARK" << true << true << false;
    QTest::newRow("date edit on writable field") << "date"
                                                 << "DAY" << false << false << true;
    QTest::newRow("date edit on read-only field") << "date"
                                                  << "CODE" << false << true << false;
    QTest::newRow("read-only date edit") << "date"
                                         << "DAY" << true << true << false;
    QTest::newRow("check box on writable field") << "check"
                                                 << "FLAG" << false << false << true;
    QTest::newRow("check box on read-only field") << "check"
                                                  << "CODE" << false << true << false;
    // Both currency edits keep whatever enabled state they start with, whether bound or not and
    // whatever the field.
    QTest::newRow("disabled currency edit stays") << "currency"
                                                  << "" << false << false << false;
    QTest::newRow("enabled currency edit stays") << "currency"
                                                 << "" << false << true << true;
    QTest::newRow("bound currency edit stays disabled") << "dbcurrency"
                                                        << "AMOUNT" << false << false << false;
    QTest::newRow("bound currency edit on read-only field stays enabled") << "dbcurrency"
                                                                          << "CODE" << false << true << true;
    // A control of no known class is simply enabled.
    QTest::newRow("other control is enabled") << "button"
                                              << "" << false << false << true;
}

void tst_widget_helpers::readOnlyByControlClass()
{
    QFETCH(QString, kind);
    QFETCH(QString, field);
    QFETCH(bool, controlReadOnly);
    QFETCH(bool, startEnabled);
    QFETCH(bool, enabled);

    TdbOClientDataset ds;
    fill_helper_items(ds);
    QWidget container;
    QWidget *control = makeControl(kind, &container, &ds, field);
    if (controlReadOnly)
        QVERIFY(control->setProperty("readOnly", true));
    // Each row starts from the opposite of the usual outcome where it can, so an unchanged state
    // is never mistaken for a correct result.
    control->setEnabled(startEnabled);

    enable_control_by_field(control, &ds);
    QCOMPARE(control->isEnabled(), enabled);

    // The same through the container, with the control's own dataset.
    control->setEnabled(startEnabled);
    enable_controls_by_fields(&container, nullptr);
    QCOMPARE(control->isEnabled(), enabled);
}

void tst_widget_helpers::onlyDirectChildrenAreVisited()
{
    TdbOClientDataset ds;
    fill_helper_items(ds);
    TdbOClientDataset other;
    fill_helper_items(other);
    // NAME is read-only only in the second dataset; the controls stay bound to the first.
    other.FieldByName(QStringLiteral("NAME"))->setReadOnly(true);

    QWidget container;
    auto *code = new QLineEdit(&container);
    bind_field(code, &ds, QStringLiteral("CODE"));
    auto *panel = new QWidget(&container);
    auto *nestedCode = new QLineEdit(panel);
    bind_field(nestedCode, &ds, QStringLiteral("CODE"));
    auto *name = new QLineEdit(&container);
    bind_field(name, &ds, QStringLiteral("NAME"));

    enable_controls_by_fields(&container, &ds);
    // code, a direct child bound to the read-only CODE, is disabled. nestedCode, bound to the same
    // field one level down inside panel, is left enabled.
    QVERIFY(!code->isEnabled());
    QVERIFY(nestedCode->isEnabled());
    QVERIFY(panel->isEnabled());
    QVERIFY(name->isEnabled());

    // The field is looked up by name in the dataset handed over.
    enable_controls_by_fields(&container, &other);
    // name was bound through ds, yet it is disabled because NAME is read-only in the dataset
    // passed in.
    QVERIFY(!name->isEnabled());
}

void tst_widget_helpers::colours_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("coloured");
    QTest::newRow("edit") << "edit" << true;
    QTest::newRow("combo") << "combo" << true;
    QTest::newRow("memo") << "memo" << true;
    QTest::newRow("date edit") << "date" << true;
    QTest::newRow("bound currency edit") << "dbcurrency" << true;
    QTest::newRow("plain currency edit") << "currency" << false;
    QTest::newRow("check box") << "check" << false;
    QTest::newRow("button") << "button" << false;
}

void tst_widget_helpers::colours()
{
    QFETCH(QString, kind);
    QFETCH(bool, coloured);
    // If the two colours were equal, the enabled and disabled states could not be told apart
    // below.
    QVERIFY(window_colour() != scroll_bar_colour());

    QWidget container;
    QWidget *control = makeControl(kind, &container, nullptr, QString());
    // Start from a colour neither state uses, so a change shows.
    QPalette marked = control->palette();
    marked.setColor(QPalette::Base, Qt::red);
    control->setPalette(marked);

    // Text-entry controls, the bound currency edit among them, have their disabled Base painted in
    // scroll_bar_colour. The plain currency edit, the check box and the button keep the red
    // marker.
    set_control_enabled(control, false);
    QVERIFY(!control->isEnabled());
    QCOMPARE(control->palette().color(QPalette::Disabled, QPalette::Base),
             coloured ? scroll_bar_colour() : QColor(Qt::red));
    // A combo box also has its disabled Button role painted, since that role fills the box's face.
    if (kind == QLatin1String("combo"))
        QCOMPARE(control->palette().color(QPalette::Disabled, QPalette::Button), scroll_bar_colour());

    set_control_enabled(control, true);
    QVERIFY(control->isEnabled());
    // Enabling again paints the active Base in window_colour, replacing the red marker on the
    // coloured kinds.
    QCOMPARE(control->palette().color(QPalette::Active, QPalette::Base),
             coloured ? window_colour() : QColor(Qt::red));
}

void tst_widget_helpers::eventHandler()
{
    // Collects the message boxes shown during the test, so the failing handler's message can be
    // read back at the end.
    MessageBoxAnswerer answers;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    auto *button = new QPushButton(QStringLiteral("Go"), &window);
    for (QWidget *w :
         {static_cast<QWidget *>(first), static_cast<QWidget *>(second), static_cast<QWidget *>(button)})
        layout->addWidget(w);
    QVERIFY(showActive(window));
    button->setFocus();

    // One handler for the focus coming into many controls.
    QList<QObject *> entered;
    const auto onEnter = [&entered](QObject *sender) { entered << sender; };
    // OnEnter fires when a control takes the focus. The one lambda on two edits receives each as
    // its sender, which gives the order first then second.
    QVERIFY(set_event_handler(first, QStringLiteral("OnEnter"), onEnter));
    QVERIFY(set_event_handler(second, QStringLiteral("OnEnter"), onEnter));
    first->setFocus();
    second->setFocus();
    QCOMPARE(entered, (QList<QObject *>{first, second}));

    QList<QObject *> left;
    QVERIFY(set_event_handler(second, QStringLiteral("OnExit"), [&left](QObject *s) { left << s; }));
    button->setFocus();
    // Moving from second to the button fires only second's OnExit, since first was given none.
    QCOMPARE(left, QList<QObject *>{second});

    // A signal by name; setting it again replaces the handler.
    int oldCalls = 0;
    int newCalls = 0;
    QVERIFY(set_event_handler(button, QStringLiteral("clicked"), [&oldCalls](QObject *) { ++oldCalls; }));
    QVERIFY(set_event_handler(button, QStringLiteral("clicked"), [&newCalls](QObject *) { ++newCalls; }));
    button->click();
    QCOMPARE(oldCalls, 0);
    QCOMPARE(newCalls, 1);

    // A signal with arguments reaches a handler that takes none of them.
    int edits = 0;
    // textChanged carries the new text, but the handler receives only the sender. setText emits it
    // once, hence one call.
    QVERIFY(set_event_handler(first, QStringLiteral("textChanged"), [&edits](QObject *) { ++edits; }));
    first->setText(QStringLiteral("x"));
    QCOMPARE(edits, 1);

    // An event the class does not have: nothing is set.
    QVERIFY(!set_event_handler(button, QStringLiteral("OnCalcFields"), [](QObject *) {}));
    QVERIFY(!set_event_handler(button, QStringLiteral("textChanged"), [](QObject *) {}));
    QObject plain;
    QVERIFY(!set_event_handler(&plain, QStringLiteral("OnEnter"), [](QObject *) {}));

    // A handler that raises shows its message; nothing leaves the signal.
    QVERIFY(set_event_handler(button, QStringLiteral("clicked"),
                              [](QObject *) { raise_error(QStringLiteral("handler failed")); }));
    // The raised error is caught inside the handler's connection and shown in a message box, so
    // click() returns normally.
    button->click();
    QCOMPARE(answers.last_text(), QStringLiteral("handler failed"));
}

void tst_widget_helpers::focusControl()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *start = new QLineEdit(&window);
    auto *disabled = new QLineEdit(&window);
    auto *hidden = new QLineEdit(&window);
    auto *label = new QLabel(QStringLiteral("text"), &window);
    auto *target = new QLineEdit(&window);
    for (QWidget *w :
         {static_cast<QWidget *>(start), static_cast<QWidget *>(disabled), static_cast<QWidget *>(hidden),
          static_cast<QWidget *>(label), static_cast<QWidget *>(target)})
        layout->addWidget(w);
    disabled->setEnabled(false);
    hidden->hide();
    QVERIFY(showActive(window));
    start->setFocus();

    // A disabled edit, a hidden edit, a label (which takes no focus by default) and a null pointer
    // all leave the focus where it was, without raising.
    for (QWidget *w : {static_cast<QWidget *>(disabled), static_cast<QWidget *>(hidden),
                       static_cast<QWidget *>(label), static_cast<QWidget *>(nullptr)}) {
        focus_control(w);
        QVERIFY(start->hasFocus());
    }
    focus_control(target);
    QVERIFY(target->hasFocus());
}

void tst_widget_helpers::focusNextWritesTheField()
{
    MessageBoxAnswerer answers;
    TdbOClientDataset ds;
    fill_helper_items(ds);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *name = new QLineEdit(&window);
    auto *amount = new TKWDBCurrencyEdit(&window);
    auto *last = new QLineEdit(&window);
    for (QWidget *w :
         {static_cast<QWidget *>(name), static_cast<QWidget *>(amount), static_cast<QWidget *>(last)})
        layout->addWidget(w);
    bind_field(name, &ds, QStringLiteral("NAME"));
    // The currency edit is bound through its own setDataField, not bind_field; both routes must
    // write on the focus move.
    amount->setDataField(&ds, QStringLiteral("AMOUNT"));
    QVERIFY(showActive(window));

    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("screw"));
    // Typing alone does not write the field: NAME keeps "bolt" until the focus moves on.
    QCOMPARE(ds.FieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("bolt"));
    focus_next_control(&window);
    QCOMPARE(ds.FieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("screw"));
    QVERIFY(amount->hasFocus());

    // From a control inside a composite edit (the date and number edits focus their inner line edit).
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("99.5"));
    focus_next_control(&window);
    QCOMPARE(ds.FieldByName(QStringLiteral("AMOUNT"))->asFloat(), 99.5);
    QVERIFY(last->hasFocus());
    // No message box was shown, so both writes passed without an error.
    QVERIFY(answers.shown().isEmpty());

    // A window that is not active gets no focus-out event; the typed text is written all the same.
    QWidget other;
    QVERIFY(showActive(other));
    name->setFocus();
    QVERIFY(!window.isActiveWindow());
    name->setText(QStringLiteral("nut"));
    // setText does not emit textEdited, so the signal is emitted here to mark the text as edited
    // by the user.
    Q_EMIT name->textEdited(QStringLiteral("nut"));
    focus_next_control(&window);
    QCOMPARE(ds.FieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("nut"));
    // The focus may land on the currency edit itself or on the line edit inside it.
    QVERIFY(window.focusWidget() == amount || amount->isAncestorOf(window.focusWidget()));
}

void tst_widget_helpers::modalForm_data()
{
    QTest::addColumn<bool>("throwInCtor");
    QTest::addColumn<bool>("throwInExec");
    QTest::newRow("runs") << false << false;
    QTest::newRow("constructor raises") << true << false;
    QTest::newRow("modal run raises") << false << true;
}

void tst_widget_helpers::modalForm()
{
    QFETCH(bool, throwInCtor);
    QFETCH(bool, throwInExec);
    // Registered as "Tfrm_probe" but run as "tfrm_PROBE" below, so form names are matched without
    // regard to case.
    FormRegistry::register_factory(QStringLiteral("Tfrm_probe"),
                                   [](QWidget *parent) -> QWidget * { return new ProbeDialog(parent); });

    // Pass 0 finds the form by its name in the registry; pass 1 names the class directly. Both
    // must behave the same for each data row.
    for (int by = 0; by < 2; ++by) {
        ProbeDialog::reset();
        ProbeDialog::throwInCtor = throwInCtor;
        ProbeDialog::throwInExec = throwInExec;
        QString message;
        try {
            if (by == 0)
                run_modal_form(QStringLiteral("tfrm_PROBE"));
            else
                run_modal_form<ProbeDialog>();
        } catch (const AppError &e) {
            message = e.message();
        }
        QCOMPARE(message, throwInCtor   ? QStringLiteral("cannot create")
                          : throwInExec ? QStringLiteral("cannot run")
                                        : QString());
        QCOMPARE(ProbeDialog::busyAtCreate, 1); // hourglass while it is made
        // Zero when the constructor raised, because the destructor of a half-made object does not
        // run. Otherwise one, even when exec raised, so the helper deletes the dialog on both
        // paths.
        QCOMPARE(ProbeDialog::destroyed, throwInCtor ? 0 : 1);
        if (!throwInCtor)
            QCOMPARE(ProbeDialog::busyAtExec, 0); // normal cursor while it runs
        // True only when exec reached the timer: the dialog was made with no parent, yet it was
        // modal and visible.
        QCOMPARE(ProbeDialog::modalWithoutOwner, !throwInCtor && !throwInExec);
        // Depth 0 and no override cursor after every path, the failing ones included, so the busy
        // cursor is always undone.
        QCOMPARE(BusyCursor::depth(), 0);
        QVERIFY(!QGuiApplication::overrideCursor());
    }
}

void tst_widget_helpers::modalFormOfUnknownClass()
{
    QString message;
    try {
        run_modal_form(QStringLiteral("Tfrm_nowhere"));
    } catch (const AppError &e) {
        message = e.message();
    }
    // An unknown name raises this message, and no busy cursor is left set.
    QCOMPARE(message, QStringLiteral("Class Tfrm_nowhere not found"));
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(tst_widget_helpers)
#include "tst_widget_helpers.moc"

void tst_widget_helpers::readOnlyEditsLookReadOnly_data()
{
    QTest::addColumn<QString>("kind");
    // "text" is a QTextEdit built in the test itself, because makeControl has no such kind and
    // would return a button.
    for (const char *kind : {"edit", "memo", "text", "date", "currency"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// Whoever sets the flag (a screen's setReadOnly, a base switching modes), the edit goes grey and out of the
// Tab order, and takes input again with the look it had.
void tst_widget_helpers::readOnlyEditsLookReadOnly()
{
    QFETCH(QString, kind);
    QWidget window;
    QWidget *control = kind == QLatin1String("text") ? new QTextEdit(&window)
                                                     : makeControl(kind, &window, nullptr, QString());
    // The starting focus policy and Base colour are kept so the test can check that clearing the
    // flag restores exactly these.
    const Qt::FocusPolicy policy = control->focusPolicy();
    const QColor base = control->palette().color(QPalette::Base);
    // The test assumes each edit starts as a Tab stop whose background differs from the read-only
    // grey; otherwise the checks below would prove nothing.
    QVERIFY(policy & Qt::TabFocus);
    QVERIFY(base != scroll_bar_colour());

    // A true result also confirms that each of these classes declares a readOnly property.
    QVERIFY(control->setProperty("readOnly", true));
    QVERIFY2(!(control->focusPolicy() & Qt::TabFocus), "Tab still stops at a read-only edit");
    QCOMPARE(control->palette().color(QPalette::Base), scroll_bar_colour());
    // set twice, it still comes back to what it had
    control->setProperty("readOnly", true);
    // Clearing the flag once is enough to restore both the focus policy and the colour, even after
    // it was set twice.
    QVERIFY(control->setProperty("readOnly", false));
    QCOMPARE(control->focusPolicy(), policy);
    QCOMPARE(control->palette().color(QPalette::Base), base);
}

namespace {

// The darkest grey of the control's picture (0 black, 255 white): the colour its text is written in.
int darkest(QWidget *control)
{
    // grab() renders the control as it would appear on screen. qGray maps each pixel to 0 to 255,
    // and the minimum starts at 255, so an all-white picture yields 255.
    const QImage picture = control->grab().toImage();
    int least = 255;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            least = qMin(least, qGray(picture.pixel(x, y)));
    return least;
}

} // namespace

void tst_widget_helpers::valuesThatCannotChange_stayReadable()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *box = new QGroupBox(QStringLiteral("For Receiver Only"), &window);
    auto *inBox = new QVBoxLayout(box);
    auto *typed = new QLineEdit(QStringLiteral("WWWW 2026/12/14"), &window);
    auto *shown = new QLineEdit(QStringLiteral("WWWW 2026/12/14"), &window);
    auto *greyed = new QLineEdit(QStringLiteral("WWWW 2026/12/14"), &window);
    auto *boxed = new QLineEdit(QStringLiteral("WWWW 2026/12/14"), box);
    auto *combo = new QComboBox(box);
    combo->addItem(QStringLiteral("WWWW 2026/12/14"));
    auto *amount = new TKWCurrencyEdit(box);
    amount->setValue(88888.88);
    inBox->addWidget(boxed);
    inBox->addWidget(combo);
    inBox->addWidget(amount);
    for (QWidget *w : std::initializer_list<QWidget *>{typed, shown, greyed, box})
        layout->addWidget(w);
    // Three ways of not taking input: shown is made show-only, greyed is disabled by the helper,
    // and the box is disabled, which in Qt disables the three controls inside it too.
    set_show_only(shown);
    set_control_enabled(greyed, false);
    box->setEnabled(false);
    QVERIFY(showActive(window));
    const int ordinary = darkest(typed);
    // Sets the baseline: an edit that takes input must write in a grey below 80.
    QVERIFY2(ordinary < 80, "the text of an edit that takes input is not dark");
    // Read-only, greyed and inside a greyed box: the text as dark as ever, only the background differs.
    for (QWidget *w : std::initializer_list<QWidget *>{shown, greyed, boxed, combo, amount}) {
        // Each of the others must be within 40 grey levels of that baseline.
        QVERIFY2(qAbs(darkest(w) - ordinary) < 40,
                 qPrintable(QStringLiteral("%1 writes its value in a pale grey: %2 against %3")
                                .arg(QString::fromLatin1(w->metaObject()->className()))
                                .arg(darkest(w))
                                .arg(ordinary)));
    }
    // The backgrounds must still differ from an edit that takes input, so the state stays visible.
    QVERIFY(shown->palette().color(QPalette::Base) != typed->palette().color(QPalette::Base));
    QVERIFY(greyed->palette().color(QPalette::Disabled, QPalette::Base)
            != typed->palette().color(QPalette::Active, QPalette::Base));
}

void tst_widget_helpers::tabPassesReadOnlyEdits()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *shown = new QLineEdit(QStringLiteral("PO2026120001"), &window);
    auto *memo = new QPlainTextEdit(&window);
    auto *last = new QLineEdit(&window);
    for (QWidget *w : std::initializer_list<QWidget *>{first, shown, memo, last})
        layout->addWidget(w);
    // The read-only flag is set here through the widgets' own setReadOnly, not through the helper.
    shown->setReadOnly(true);
    memo->setReadOnly(true);
    QVERIFY(showActive(window));
    first->setFocus();
    // QTRY_VERIFY waits for the focus event to be processed; focus changes arrive through the
    // event loop.
    QTRY_VERIFY(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    // One Tab from first skips both the read-only line edit and the read-only memo and lands on
    // last.
    QTRY_VERIFY2(last->hasFocus(), "Tab stopped at a read-only edit");
    // once it takes input again, Tab stops there again
    shown->setReadOnly(false);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Tab);
    QTRY_VERIFY(shown->hasFocus());
}
