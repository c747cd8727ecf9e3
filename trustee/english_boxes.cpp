#include "trustee/english_boxes.h"

#include "dataaccess/client/message_language.h"
#include "framework/message_box_qt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

const char kBoxLanguage[] = "boxLanguage";

bool speaks_english(const QWidget *window)
{
    if (!window)
        return false;
    if (window->property(kBoxLanguage).toString() == QLatin1String("E"))
        return true;
    // a screen embedded in this window; a screen that is a window of its own speaks for itself only
    const QList<QWidget *> inside = window->findChildren<QWidget *>();
    return std::any_of(inside.cbegin(), inside.cend(), [window](const QWidget *w) {
        return w->window() == window && w->property(kBoxLanguage).toString() == QLatin1String("E");
    });
}

MessageKind kind_of(const QMessageBox *box)
{
    switch (box->icon()) {
    case QMessageBox::Information:
        return mkInformation;
    case QMessageBox::Critical:
        return mkError;
    case QMessageBox::Question:
        return mkConfirmation;
    case QMessageBox::Warning:
        return mkWarning;
    case QMessageBox::NoIcon:
        break;
    }
    return mkCustom;
}

// The box's title as the program words it for its kind, in English, and its buttons' English names.
// Nothing waits while the language is held: the box is not shown yet.
void word_in_english(QMessageBox *box)
{
    {
        const MessageLanguage english(QStringLiteral("E"));
        box->setWindowTitle(message_box_title(kind_of(box)));
    }
    const std::pair<QMessageBox::StandardButton, const char *> buttons[] = {
        {QMessageBox::Yes, "Yes"}, {QMessageBox::No, "No"}, {QMessageBox::Cancel, "Cancel"}};
    for (const auto &[button, text] : buttons)
        if (QAbstractButton *shown = box->button(button))
            shown->setText(QLatin1String(text));
}

class EnglishBoxes : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QMessageBox *>(watched);
            if (box && box->parentWidget() && speaks_english(box->parentWidget()->window()))
                word_in_english(box);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void speak_english_in_boxes(QWidget *screen)
{
    screen->setProperty(kBoxLanguage, QStringLiteral("E"));
    static QPointer<EnglishBoxes> filter;
    if (!filter) {
        filter = new EnglishBoxes(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
}
