#pragma once

#include <QLineEdit>

// An edit that takes capitals only (codes, operation passwords): what is typed shows and stays upper case.
inline QLineEdit *upper_case_input(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
    return edit;
}
