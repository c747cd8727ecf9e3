#pragma once

#include <memory>

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Menus and lists open screens by class name ("Tfrm_" + program id). Every folder fills this registry from
// one explicit registration function called at start (register_framework_forms() and its siblings), so no
// screen depends on a static initialiser that the linker may drop.
using FormFactory = std::function<QWidget *(QWidget *parent)>;

namespace FormRegistry {

// Names are matched without regard to case: program ids in the catalogue are upper case ("PO"),
// class names are not ("Tfrm_po"). Registering a name again replaces its factory.
void register_factory(const QString &className, FormFactory factory);
bool contains(const QString &className);
// A new form of that class, fully created, or nullptr when no unit registered the name.
QWidget *create(const QString &className, QWidget *parent = nullptr);
QStringList names();
// "Tfrm_" + program id, the class name under which a program's screen is registered.
QString class_name_for_program(const QString &programId);

} // namespace FormRegistry

// Constructs a form and runs its creation step, which needs the finished object (caption decoration,
// the program id from the class). Forms without such a step are simply constructed.
template <class T, class... Args>
T *make_form(Args &&...args)
{
    // A form whose creation step raises is freed here; the caller never saw it.
    std::unique_ptr<T> form(new T(std::forward<Args>(args)...));
    if constexpr (requires { form->ensureFormCreated(); })
        form->ensureFormCreated();
    return form.release();
}

template <class T>
void register_form_class(const QString &className)
{
    FormRegistry::register_factory(className,
                                   [](QWidget *parent) -> QWidget * { return make_form<T>(parent); });
}

// The framework's own screens that menus open by program id.
void register_framework_forms();
