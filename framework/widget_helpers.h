#pragma once

#include "framework/form_registry.h"

#include <QColor>
#include <QString>

#include <functional>
#include <memory>

class QAbstractButton;
class QLayout;
class QToolButton;
class QLineEdit;
class QObject;
class QWidget;
class TdbOClientDataset;
class TKWDateEdit;

// Routines the screens call around their controls: the from/to range checks of the report and search
// screens, the enabled state of bound controls by their fields, one handler for an event of many
// controls, focus moves, and opening a form modally.

// --- bar buttons ---
// A flat tool button of a screen's bar with its object name (by which tests and key handling find it),
// caption and hint, added to layout when one is given.
QToolButton *make_bar_button(QWidget *parent, QLayout *layout, const char *name, const QString &caption,
                             const QString &hint = QString());

// --- from/to range checks ---
// When range_ok of the two texts is false: focus FromEdit and raise "Input Range Error!".
void check_edit_range(QLineEdit *FromEdit, QLineEdit *ToEdit, bool AllowEmpty);
// The framed edits of the report screens are plain line edits here as well.
inline void check_lmdedit_range(QLineEdit *FromEdit, QLineEdit *ToEdit, bool AllowEmpty)
{
    check_edit_range(FromEdit, ToEdit, AllowEmpty);
}
// When the from date is later than the to date: focus ToEdit and raise "Input Range Error!". An empty
// date edit holds the date zero and compares as such.
void check_date_edit_range(TKWDateEdit *FromEdit, TKWDateEdit *ToEdit);

// --- enabled state by field ---
// enable_control_by_field for every direct child control of container (controls inside panels are not
// visited).
void enable_controls_by_fields(QWidget *container, TdbOClientDataset *dataset);
// Enables or greys one control by the read-only state of its bound field (looked up by name in dataset,
// or in the control's own dataset when dataset is nullptr):
//   bound line edit                       field read-only, or the edit read-only
//   bound combo box, memo, date edit      field read-only, or the control read-only
//   bound check box                       field read-only
//   TKWCurrencyEdit, TKWDBCurrencyEdit    keeps its enabled state
//   any other control                     enabled
void enable_control_by_field(QWidget *control, TdbOClientDataset *dataset);
// Sets the enabled state; edits, combo boxes, memos, date edits and the bound currency edit also take
// the window colour when enabled and the scroll-bar grey when disabled. Other controls keep their colour.
void set_control_enabled(QWidget *control, bool enabled);
// The background of an enabled edit, and of a greyed one.
QColor window_colour();
QColor scroll_bar_colour();

// --- controls that only show ---
// Makes an edit (line, memo, number or date edit) one that only shows a value the clerk may not type: a
// name that comes with its lookup's choice, a figure the database keeps. It stays read-only whatever its
// field link and the screen's modes do later, Tab passes it by (a click still lets the text be selected
// and copied), and it is grey.
void set_show_only(QWidget *control);
bool is_show_only(const QWidget *control);
// The look of a read-only edit and of one that takes input: out of the Tab order and grey, or back to the
// focus policy it had and the window colour. Every line, memo, number and date edit of the program takes
// it by itself whenever its read-only flag changes (a filter on the application, set up when the
// application starts), so a screen only sets the flag.
void show_read_only_look(QWidget *control, bool readOnly);

// --- event routing ---
// Sets handler as the one handler of the component's event eventName, replacing an earlier one set
// here: "OnEnter" and "OnExit" are the focus coming in and going out of a widget, any other name is a
// signal of the component's class ("clicked", "textChanged"). The handler receives the component and
// runs inside the default error handler. False, and nothing set, when the class has no such event.
using ControlEventHandler = std::function<void(QObject *sender)>;
bool set_event_handler(QObject *component, const QString &eventName, ControlEventHandler handler);

// --- keys ---
// The keys of a screen that shows or looks something up, for its FormKeyDown: Esc closes the screen;
// Enter presses the button of the screen that has the focus, else confirm (when enabled), else closes the
// screen too. key becomes 0 when it was one of them.
void close_or_confirm_key(QWidget *screen, int &key, Qt::KeyboardModifiers shift, QAbstractButton *confirm);
// Enter (or the keypad's, no other modifier) on a focused push or tool button presses it as Space does,
// in every window of the program: a filter on the application, set up when the application starts,
// sends the button Space in its place, so a screen's key preview sees Space as with the real key. Enter
// in an edit, a grid, a check box keeps whatever the screen makes of it. True when event is such an
// Enter, which a screen's key preview leaves to that filter.
bool enter_presses_focused_button(const QObject *watched, const QEvent *event);

// --- focus ---
// Focuses the control when it can take the focus (visible, enabled, accepts focus).
void focus_control(QWidget *control);
// Moves the focus to the next control in the form's tab order. The control that had the focus first
// writes what was typed into its field; a value the field refuses raises and the focus stays.
void focus_next_control(QWidget *form);

// --- modal forms ---
// Holds the hourglass while the form is created without owner, then shows it modally with the normal
// cursor; the form is freed at the end, also when its creation or its modal run raises.
void run_modal_form(const std::function<QWidget *()> &create);
// The form registered under that class name; raises "Class <name> not found" when there is none.
void run_modal_form(const QString &formClass);
// The same for a form class; a form whose creation step raises is freed as well.
template <class T>
void run_modal_form()
{
    run_modal_form([]() -> QWidget * {
        std::unique_ptr<T> form(new T(nullptr));
        if constexpr (requires { form->ensureFormCreated(); })
            form->ensureFormCreated();
        return form.release();
    });
}
