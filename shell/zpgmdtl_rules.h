#pragma once

#include <QString>
#include <QStringList>

// The rules of the program catalogue screen that need no window.

// The twelve rights captions after "Load Default" for a UI language: the standard captions of positions
// 1 to 8 and 12 in English ("E") or Chinese ("C"), 9 and 10 emptied, 11 as it was. With any other language
// code the captions stay as they are. current holds the captions before (missing ones count as empty).
QStringList default_function_captions(const QString &language, const QStringList &current);

// The description fill-in before a post: an empty Chinese description takes the English one, then an
// empty English one takes the Chinese one (its first 60 characters, as many as the column holds).
void fill_in_descriptions(QString &description, QString &descriptionC);

// The statements that remove what belongs to a program of the catalogue (its rights) together with its
// row. Its list parameters are kept.
QStringList program_delete_followers(const QString &programId);
