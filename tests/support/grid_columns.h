#pragma once

#include <QString>
#include <QStringList>

// The title of the grid column that shows field (the grid's comma-separated titles and "FIELD:width"
// fields in step); empty when the grid has no such field.
inline QString grid_title_of(const QString &titles, const QString &fields, const QString &field)
{
    const QStringList t = titles.split(QLatin1Char(','));
    const QStringList f = fields.split(QLatin1Char(','));
    for (int i = 0; i < f.size(); ++i)
        if (f.at(i).section(QLatin1Char(':'), 0, 0).compare(field, Qt::CaseInsensitive) == 0)
            return t.value(i).trimmed();
    return QString();
}
