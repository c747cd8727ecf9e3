#pragma once

#include <QLineEdit>

// The user id and password edits take capitals only: whatever is typed shows and stays upper case.
inline void force_upper_case(QLineEdit *edit)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        const int pos = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(pos);
    });
}
