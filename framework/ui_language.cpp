/*
 * Picks Chinese or English texts for the session and reads or writes a control's caption whichever
 * property holds it. The language code comes from the message-language module; "C" selects Chinese
 * captions and installs Qt's own Chinese translation, which is removed again when another code is
 * set. control_caption and set_control_caption test the types in the same order, so the setter
 * writes the property the getter reads.
 */
#include "framework/ui_language.h"

#include "dataaccess/client/message_language.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

QString ui_language_code()
{
    // The session's code as the business data module keeps it ("C" before it exists), or the language of
    // a screen that speaks one whatever the session's while it holds a MessageLanguage.
    return message_language_code();
}

bool use_qt_texts_in_language(const QString &languageCode)
{
    // The installed translator between calls; it reads null once deleted, so a later "C" loads it
    // anew.
    static QPointer<QTranslator> chinese;
    const bool wanted = languageCode == QLatin1String("C");
    // Nothing to do when the state already matches: Chinese wanted and installed, or neither.
    if (wanted == !chinese.isNull())
        return true;
    if (!wanted) {
        QCoreApplication::removeTranslator(chinese);
        delete chinese;
        return true;
    }
    auto *texts = new QTranslator(QCoreApplication::instance());
    // When Qt's Chinese file is missing, nothing is installed and false is returned; a later call
    // tries again.
    if (!texts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete texts;
        return false;
    }
    QCoreApplication::installTranslator(texts);
    chinese = texts;
    return true;
}

bool captions_in_chinese()
{
    return ui_language_code() == QLatin1String("C");
}

// Note the order: English first here, Chinese first in text_by_language.
QString caption_by_language(const QString &english, const QString &chinese)
{
    return captions_in_chinese() ? chinese : english;
}

QString text_by_language(const QString &chinese, const QString &english)
{
    return message_text(chinese, english);
}

QString control_caption(const QObject *control)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(control))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (auto *group = qobject_cast<const QGroupBox *>(control))
        return group->title();
    // A menu is checked before the general window case, since a menu is a window widget whose
    // caption is its title, not its window title.
    if (auto *menu = qobject_cast<const QMenu *>(control))
        return menu->title();
    if (auto *action = qobject_cast<const QAction *>(control))
        return action->text();
    if (auto *widget = qobject_cast<const QWidget *>(control); widget && widget->isWindow())
        return widget->windowTitle();
    return QString();
}

// Objects of any other kind are left unchanged.
void set_control_caption(QObject *control, const QString &caption)
{
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->setText(caption);
    else if (auto *label = qobject_cast<QLabel *>(control))
        label->setText(caption);
    else if (auto *group = qobject_cast<QGroupBox *>(control))
        group->setTitle(caption);
    else if (auto *menu = qobject_cast<QMenu *>(control))
        menu->setTitle(caption);
    else if (auto *action = qobject_cast<QAction *>(control))
        action->setText(caption);
    else if (auto *widget = qobject_cast<QWidget *>(control); widget && widget->isWindow())
        widget->setWindowTitle(caption);
}
