/*
 * Small text helpers for comma lists, head/tail splitting and name casing, none of which trims or
 * unquotes list items.
 */
#include "dataaccess/routines/text_lists.h"

QString join_commas(const QStringList &list)
{
    return list.join(QLatin1Char(','));
}

QStringList split_commas(const QString &text)
{
    // QString::split keeps empty parts, so "a,,b" gives three items and "" one empty item.
    return text.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

void split_at(const QString &text, QChar separator, QString &head, QString &tail)
{
    // Tail is cleared before the empty check, so an empty text leaves head untouched but tail
    // empty.
    tail.clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    const qsizetype p = t.indexOf(separator);
    if (p < 0) {
        head = t;
        return;
    }
    head = t.left(p);
    tail = t.mid(p + 1);
}

QString proper_case(const QString &text)
{
    QString result = text;
    bool start = true;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (u < 128) {
            if (start && u >= 'a' && u <= 'z')
                c = QChar(char16_t(u - 'a' + 'A'));
            else if (!start && u >= 'A' && u <= 'Z')
                c = QChar(char16_t(u - 'A' + 'a'));
        }
        // Only a blank starts a new word: "O'BRIEN-SMITH" gives "O'brien-smith".
        start = u == ' ';
    }
    return result;
}
