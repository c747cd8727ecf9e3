#pragma once

#include <QString>
#include <QStringList>

// Comma lists: items separated by "," without blanks; pieces are neither trimmed nor unquoted.

// The items in order with "," between them; an empty list gives the empty text.
QString join_commas(const QStringList &list);

// Splits at every comma. The result always has at least one item: the empty text gives one empty item
// and a trailing comma an empty last item.
QStringList split_commas(const QString &text);

// Splits the trimmed text at the first separator into head and tail (case numbers "12/2003").
// Tail is always set (empty without a separator); when the trimmed text is empty, head keeps the value
// the caller gave it.
void split_at(const QString &text, QChar separator, QString &head, QString &tail);

// A name as letters print it: lower case, then the first letter and every letter after a blank in upper
// case ("CHAN TAI MAN" -> "Chan Tai Man"). Only ASCII letters change; other characters stay as they are.
QString proper_case(const QString &text);
