/*
 * Small factories for the missing-income screens' input controls. Each one parents the new widget
 * and gives it the object name passed in.
 */
#include "trustee/letter_mi_inputs.h"

#include "framework/kwedits.h"

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>

QToolButton *mi_button(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QLineEdit *mi_edit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // Caps the typed length: 15 for case and HCB numbers and 50 for reply-to, tel and fax on the
    // letter screen.
    edit->setMaxLength(maxLength);
    return edit;
}

QDateEdit *mi_date_edit(QWidget *parent, const char *name)
{
    // The house date edit: a whole date typed after any way in, an impossible one refused with a message.
    auto *edit = new TKWDateEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // The calendar popup and the fixed yyyy/MM/dd display keep a date entered through the popup in
    // the same form as a typed one.
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    edit->setMinimumDate(QDate(1900, 1, 1));
    return edit;
}
