/*
 * Works out the text a letter template is saved with, putting the loaded text's line ends back
 * onto edited text that the editor split with line feeds.
 */
#include "trustee/zrtfdtl_rules.h"

QString template_line_end(const QString &loaded)
{
    // Tested before the lone carriage return, since "a\r\nb" also holds a '\r' and would otherwise
    // come back as "\r".
    if (loaded.contains(QLatin1String("\r\n")))
        return QStringLiteral("\r\n");
    if (loaded.contains(QLatin1Char('\r')))
        return QStringLiteral("\r");
    return QStringLiteral("\n");
}

QString template_text_to_store(const QString &loaded, const QString &shown, const QString &edited)
{
    if (edited == shown)
        return loaded;
    const QString end = template_line_end(loaded);
    if (end == QLatin1String("\n"))
        return edited;
    QString text = edited;
    return text.replace(QLatin1Char('\n'), end);
}
