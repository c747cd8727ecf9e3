/*
 * Keeps the name-to-factory table behind FormRegistry in one function-local static, built on first
 * use. Keys are the trimmed, lower-cased name, and each entry keeps the trimmed name as registered
 * for names(). "Tfrm_po" and " TFRM_PO " share the key "tfrm_po".
 */
#include "framework/form_registry.h"

#include <QHash>
#include <QWidget>

namespace {

struct Entry
{
    QString name;
    FormFactory factory;
};

QHash<QString, Entry> &registry()
{
    static QHash<QString, Entry> forms;
    return forms;
}

} // namespace

namespace FormRegistry {

void register_factory(const QString &className, FormFactory factory)
{
    registry().insert(className.trimmed().toLower(), Entry{className.trimmed(), std::move(factory)});
}

bool contains(const QString &className)
{
    return registry().contains(className.trimmed().toLower());
}

QWidget *create(const QString &className, QWidget *parent)
{
    const auto it = registry().constFind(className.trimmed().toLower());
    // An empty factory counts as no registration.
    if (it == registry().constEnd() || !it->factory)
        return nullptr;
    return it->factory(parent);
}

QStringList names()
{
    QStringList result;
    for (const Entry &entry : std::as_const(registry()))
        result << entry.name;
    result.sort(Qt::CaseInsensitive);
    return result;
}

QString class_name_for_program(const QString &programId)
{
    return QStringLiteral("Tfrm_") + programId.trimmed();
}

} // namespace FormRegistry
