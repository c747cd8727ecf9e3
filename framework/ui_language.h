#pragma once

#include <QString>

class QObject;

// The UI language code of the session: "C" Chinese, "E" English ("C" before login); a screen that speaks
// one language whatever the session's holds a MessageLanguage (dataaccess/client/message_language.h).
QString ui_language_code();

// Qt's own texts (the file dialogs' labels and buttons, the standard buttons, the print dialog) follow the
// session's language: Chinese, from the translations Qt ships, when the code is "C", Qt's English
// otherwise. Called at the start and whenever the session's language is set; a change reaches the windows
// already open. False when the Chinese texts were wanted but are not installed on this computer.
bool use_qt_texts_in_language(const QString &languageCode);

// Captions are designed in English and switch to Chinese only when the code is "C".
bool captions_in_chinese();
QString caption_by_language(const QString &english, const QString &chinese);

// Messages exist in both languages; the English text shows only when the code is "E".
QString text_by_language(const QString &chinese, const QString &english);

// The caption of a control, whatever the control calls it (button and label text, group-box title,
// action text, a window's title); empty for objects without one.
QString control_caption(const QObject *control);
void set_control_caption(QObject *control, const QString &caption);
