/*
 * Helpers of the catalogue screen that need no window: the standard rights captions per language,
 * the fill-in of each description from the other, and the statements run with a catalogue row's
 * delete.
 */
#include "shell/zpgmdtl_rules.h"

#include "dataaccess/routines/sql_builders.h"

QStringList default_function_captions(const QString &language, const QStringList &current)
{
    static const QStringList english = {QStringLiteral("Help"),
                                        QStringLiteral("New"),
                                        QStringLiteral("Edit"),
                                        QStringLiteral("Delete"),
                                        QStringLiteral("Chg Status"),
                                        QStringLiteral("View"),
                                        QStringLiteral("Copy"),
                                        QStringLiteral("Print"),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QStringLiteral("Momey")};
    static const QStringList chinese = {QStringLiteral("帮助"),
                                        QStringLiteral("新增"),
                                        QStringLiteral("修改"),
                                        QStringLiteral("删除"),
                                        QStringLiteral("改变状态"),
                                        QStringLiteral("浏览"),
                                        QStringLiteral("复制"),
                                        QStringLiteral("打印"),
                                        QString(),
                                        QString(),
                                        QString(),
                                        QStringLiteral("操作金额")};
    QStringList captions;
    // current is padded with empty strings or cut to exactly twelve, so the result always has
    // twelve entries whatever length it had.
    for (int n = 0; n < 12; ++n)
        captions << current.value(n);
    // Trimmed and upper-cased, so " e" selects English too.
    const QString code = language.trimmed().toUpper();
    const QStringList *standard = code == QLatin1String("E")   ? &english
                                  : code == QLatin1String("C") ? &chinese
                                                               : nullptr;
    if (!standard)
        return captions;
    // Entries 8 and 9 of both standard lists are empty, which empties positions 9 and 10. Index 10
    // is skipped.
    for (int n = 0; n < 12; ++n)
        if (n != 10) // position 11 keeps what was typed
            captions[n] = standard->at(n);
    return captions;
}

void fill_in_descriptions(QString &description, QString &descriptionC)
{
    // The order matters. Once English has been copied into an empty Chinese description, the
    // second test cannot fire, so that test acts only when English was empty. With both empty
    // neither changes. A Chinese text of 80 characters and no English one gives an English
    // description made of its first 60.
    if (descriptionC.isEmpty() && !description.isEmpty())
        descriptionC = description;
    // the English column is the shorter one
    if (description.isEmpty() && !descriptionC.isEmpty())
        description = descriptionC.left(60);
}

QStringList program_delete_followers(const QString &programId)
{
    // The list parameters stay: a program taken out of the catalogue by mistake comes back whole when
    // its row is entered again.
    return {QStringLiteral("delete from rv_secu where ProgramID=") + quoted_str(programId)};
}
