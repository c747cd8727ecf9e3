#include "framework/widget_helpers.h"

#include "dataaccess/routines/app_error.h"
#include "dataaccess/routines/busy_cursor.h"
#include "dataaccess/client/dataset_field.h"
#include "dataaccess/client/dbo_client_dataset.h"
#include "dataaccess/routines/sql_builders.h"
#include "framework/error_guard.h"
#include "framework/field_link.h"
#include "framework/kwedits.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

const QString RangeError = QStringLiteral("Input Range Error!");

// --- enabled state ---

// The control's own read-only flag; controls without one (combo boxes, check boxes) are never read-only.
bool control_read_only(const QWidget *control)
{
    const QVariant value = control->property("readOnly");
    return value.isValid() && value.toBool();
}

// The bound field of a control, looked up in dataset when one is given.
TDataField *bound_field(const TFieldLink *link, TdbOClientDataset *dataset)
{
    TdbOClientDataset *ds = dataset ? dataset : link->dataSet();
    return ds && ds->Active() ? ds->FindField(link->fieldName()) : nullptr;
}

bool read_only_by_field(QWidget *control, TdbOClientDataset *dataset)
{
    // Currency edits are greyed by the screen alone; this only keeps their colour in step.
    if (qobject_cast<TKWCurrencyEdit *>(control))
        return !control->isEnabled();

    const TFieldLink *link = field_link_of(control);
    if (!link)
        return false;
    const TDataField *field = bound_field(link, dataset);
    const bool fieldReadOnly = field && field->ReadOnly();

    if (qobject_cast<QCheckBox *>(control))
        return fieldReadOnly;
    // Our datasets have no calculated fields: what a screen computes lives in unbound controls, so for
    // an edit the field's and the edit's own flag are all there is to ask.
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control)
        || qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control)
        || qobject_cast<QDateTimeEdit *>(control))
        return fieldReadOnly || control_read_only(control);
    return false;
}

bool takes_enabled_colour(const QWidget *control)
{
    return qobject_cast<const QLineEdit *>(control) || qobject_cast<const QComboBox *>(control)
           || qobject_cast<const QPlainTextEdit *>(control) || qobject_cast<const QTextEdit *>(control)
           || qobject_cast<const QDateTimeEdit *>(control)
           || qobject_cast<const TKWDBCurrencyEdit *>(control);
}

// --- event routing ---

// One routed event of one component; a child of the component, so it goes with it.
class EventRoute : public QObject
{
    Q_OBJECT
public:
    EventRoute(QObject *component, const QString &eventName, ControlEventHandler handler)
        : QObject(component)
        , m_component(component)
        , m_handler(std::move(handler))
    {
        setObjectName(route_name(eventName));
    }

    static QString route_name(const QString &eventName) { return QStringLiteral("EventRoute:") + eventName; }

    void watch_focus(QEvent::Type type)
    {
        m_focusType = type;
        m_component->installEventFilter(this);
    }

public slots:
    void fire()
    {
        if (!m_handler || !m_component)
            return;
        run_guarded([this] { m_handler(m_component); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_component && event->type() == m_focusType)
            fire();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> m_component;
    ControlEventHandler m_handler;
    QEvent::Type m_focusType = QEvent::None;
};

// focusNextPrevChild is protected; naming it through a derived class gives the pointer that calls it.
struct FocusChain : QWidget
{
    static bool next(QWidget *widget) { return (widget->*(&FocusChain::focusNextPrevChild))(true); }
};

// Quits a local event loop when the watched window is hidden or closed.
class HideWatcher : public QObject
{
public:
    HideWatcher(QWidget *window, QEventLoop *loop)
        : m_loop(loop)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

void show_modal(QWidget *form)
{
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
        return;
    }
    QPointer<QWidget> guard(form);
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(form, &loop);
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    if (guard && form->isVisible())
        loop.exec(QEventLoop::DialogExec);
}

} // namespace

QToolButton *make_bar_button(QWidget *parent, QLayout *layout, const char *name, const QString &caption,
                             const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoRaise(true);
    if (layout)
        layout->addWidget(b);
    return b;
}

void check_edit_range(QLineEdit *FromEdit, QLineEdit *ToEdit, bool AllowEmpty)
{
    if (range_ok(FromEdit->text(), ToEdit->text(), AllowEmpty))
        return;
    focus_control(FromEdit);
    raise_error(RangeError);
}

void check_date_edit_range(TKWDateEdit *FromEdit, TKWDateEdit *ToEdit)
{
    if (FromEdit->date() <= ToEdit->date())
        return;
    focus_control(ToEdit);
    raise_error(RangeError);
}

void enable_controls_by_fields(QWidget *container, TdbOClientDataset *dataset)
{
    if (!container)
        return;
    const QList<QWidget *> children = container->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (!child->isWindow())
            enable_control_by_field(child, dataset);
    }
}

void enable_control_by_field(QWidget *control, TdbOClientDataset *dataset)
{
    if (!control)
        return;
    set_control_enabled(control, !read_only_by_field(control, dataset));
}

QColor window_colour()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QColor scroll_bar_colour()
{
    // The system's scroll-bar grey, which greyed edits have always shown.
    return QColor(200, 200, 200);
}

void set_control_enabled(QWidget *control, bool enabled)
{
    if (!control)
        return;
    control->setEnabled(enabled);
    if (!takes_enabled_colour(control))
        return;
    const QColor colour = enabled && !is_show_only(control) ? window_colour() : scroll_bar_colour();
    QPalette palette = control->palette();
    palette.setColor(QPalette::Base, colour);
    // A combo box that cannot be typed into paints its face with the button colour.
    if (qobject_cast<QComboBox *>(control))
        palette.setColor(QPalette::Button, colour);
    control->setPalette(palette);
}

namespace {

const char *const ShowOnlyProperty = "wolanShowOnly";
const char *const TabFocusProperty = "wolanTabFocusPolicy";
const char *const BaseColourProperty = "wolanEditableBase";

} // namespace

void set_show_only(QWidget *control)
{
    if (!control)
        return;
    control->setProperty(ShowOnlyProperty, true);
    control->setProperty("readOnly", true);
    show_read_only_look(control, true);
}

bool is_show_only(const QWidget *control)
{
    return control && control->property(ShowOnlyProperty).toBool();
}

void show_read_only_look(QWidget *control, bool readOnly)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    if (readOnly) {
        // Tab skips it; the policy and the colour it had come back when it takes input again.
        if (control->focusPolicy() & Qt::TabFocus) {
            control->setProperty(TabFocusProperty, int(control->focusPolicy()));
            control->setFocusPolicy(Qt::ClickFocus);
        }
        if (!control->property(BaseColourProperty).isValid())
            control->setProperty(BaseColourProperty, palette.color(QPalette::Active, QPalette::Base));
        palette.setColor(QPalette::Base, scroll_bar_colour());
    } else {
        if (const QVariant policy = control->property(TabFocusProperty); policy.isValid()) {
            control->setFocusPolicy(Qt::FocusPolicy(policy.toInt()));
            control->setProperty(TabFocusProperty, QVariant());
        }
        const QVariant colour = control->property(BaseColourProperty);
        if (!colour.isValid())
            return;
        palette.setColor(QPalette::Base, colour.value<QColor>());
        control->setProperty(BaseColourProperty, QVariant());
    }
    control->setPalette(palette);
}

namespace {

// A value that cannot be changed is still read: a disabled edit (or one inside a disabled box or form)
// writes its text in the ordinary text colour, and its background alone tells that it takes no input.
// The style's pale grey text on the grey of a greyed edit could hardly be read.
void keep_value_readable(QWidget *control)
{
    const bool edit = qobject_cast<QLineEdit *>(control) || qobject_cast<QAbstractSpinBox *>(control)
                      || qobject_cast<QComboBox *>(control) || qobject_cast<QPlainTextEdit *>(control)
                      || qobject_cast<QTextEdit *>(control);
    if (!edit)
        return;
    QPalette palette = control->palette();
    bool changed = false;
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText}) {
        const QColor ordinary = palette.color(QPalette::Active, role);
        if (palette.color(QPalette::Disabled, role) != ordinary) {
            palette.setColor(QPalette::Disabled, role, ordinary);
            changed = true;
        }
    }
    if (changed)
        control->setPalette(palette);
}

// Gives every edit of the program the read-only look whenever its read-only flag changes, whoever sets
// it: a screen's own setReadOnly, the field link, a record-edit or document base switching modes. Edits
// report the change to themselves (QEvent::ReadOnlyChange); one filter on the application sees them all.
class ReadOnlyLook : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Polish && watched->isWidgetType())
            keep_value_readable(static_cast<QWidget *>(watched));
        if (event->type() == QEvent::ReadOnlyChange && watched->isWidgetType()) {
            auto *control = static_cast<QWidget *>(watched);
            // The line edit inside a spin box or a combo box follows its owner, which gets the event too.
            QWidget *owner = control->parentWidget();
            if (!qobject_cast<QAbstractSpinBox *>(owner) && !qobject_cast<QComboBox *>(owner))
                show_read_only_look(control, control_read_only(control));
        }
        return QObject::eventFilter(watched, event);
    }
};

// Enter on a focused button becomes Space on it (enter_presses_focused_button).
class EnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!enter_presses_focused_button(watched, event))
            return QObject::eventFilter(watched, event);
        // Held down, Enter presses once, as Space does.
        if (static_cast<QKeyEvent *>(event)->isAutoRepeat())
            return true;
        QPointer<QObject> button(watched);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(watched, &press);
        if (button) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(button, &release);
        }
        return true;
    }
};

void install_read_only_look()
{
    static QPointer<ReadOnlyLook> look;
    if (look)
        return;
    look = new ReadOnlyLook(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(look);
}

void install_enter_presses_button()
{
    static QPointer<EnterPressesButton> filter;
    if (filter)
        return;
    filter = new EnterPressesButton(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install_read_only_look)
Q_COREAPP_STARTUP_FUNCTION(install_enter_presses_button)

bool enter_presses_focused_button(const QObject *watched, const QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    if (widget != QApplication::focusWidget() || !widget->isEnabled())
        return false;
    return qobject_cast<const QPushButton *>(widget) || qobject_cast<const QToolButton *>(widget);
}

void close_or_confirm_key(QWidget *screen, int &key, Qt::KeyboardModifiers shift, QAbstractButton *confirm)
{
    if (!screen)
        return;
    if (key == Qt::Key_Escape) {
        key = 0;
        screen->close();
        return;
    }
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || (shift & ~Qt::KeypadModifier))
        return;
    key = 0;
    if (auto *focused = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
        focused && focused->window() == screen->window()) {
        focused->click();
        return;
    }
    if (!confirm)
        screen->close();
    else if (confirm->isEnabled())
        confirm->click();
}

bool set_event_handler(QObject *component, const QString &eventName, ControlEventHandler handler)
{
    if (!component || eventName.isEmpty())
        return false;

    QEvent::Type focusType = QEvent::None;
    if (eventName == QLatin1String("OnEnter"))
        focusType = QEvent::FocusIn;
    else if (eventName == QLatin1String("OnExit"))
        focusType = QEvent::FocusOut;

    QMetaMethod signal;
    if (focusType != QEvent::None) {
        if (!component->isWidgetType())
            return false;
    } else {
        const QMetaObject *meta = component->metaObject();
        const QByteArray name = eventName.toLatin1();
        for (int i = 0; i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.name() == name) {
                // Of overloads, the one with the fewest arguments: the handler takes none of them.
                if (!signal.isValid() || method.parameterCount() < signal.parameterCount())
                    signal = method;
            }
        }
        if (!signal.isValid())
            return false;
    }

    delete component->findChild<EventRoute *>(EventRoute::route_name(eventName), Qt::FindDirectChildrenOnly);
    auto *route = new EventRoute(component, eventName, std::move(handler));
    if (focusType != QEvent::None) {
        route->watch_focus(focusType);
    } else {
        const QMetaObject *routeMeta = route->metaObject();
        const QMetaMethod fire = routeMeta->method(routeMeta->indexOfSlot("fire()"));
        QObject::connect(component, signal, route, fire);
    }
    return true;
}

void focus_control(QWidget *control)
{
    if (control && control->isVisible() && control->isEnabled() && control->focusPolicy() != Qt::NoFocus)
        control->setFocus(Qt::OtherFocusReason);
}

void focus_next_control(QWidget *form)
{
    if (!form)
        return;
    // Leaving a bound control writes its text; done here as well, because a window that is not active
    // gets no focus-out event.
    for (QWidget *w = form->window()->focusWidget(); w; w = w->parentWidget()) {
        if (TFieldLink *link = field_link_of(w)) {
            link->updateRecord();
            break;
        }
        if (w == form)
            break;
    }
    FocusChain::next(form);
}

void run_modal_form(const std::function<QWidget *()> &create)
{
    QPointer<QWidget> form;
    {
        BusyCursor busy;
        form = create();
    }
    if (!form)
        return;
    // Freed also when the modal run raises; a form that deletes itself on close is already gone.
    struct FreeForm
    {
        QPointer<QWidget> &form;
        ~FreeForm() { delete form.data(); }
    } freeForm{form};
    show_modal(form);
}

void run_modal_form(const QString &formClass)
{
    run_modal_form([&formClass]() -> QWidget * {
        QWidget *form = FormRegistry::create(formClass, nullptr);
        if (!form)
            raise_error(QStringLiteral("Class %1 not found").arg(formClass));
        return form;
    });
}

#include "widget_helpers.moc"
