#pragma once

#include "framework/zdtlmas.h"

class QLineEdit;
class QPlainTextEdit;

// "Letter Template Maintenance": one letter template (RV_RTF). Its content is the rich text a word
// processor wrote, edited here as plain text, character for character: the editor shows the codes of
// the rich text, not the letter they lay out, and stores back every character it loaded.
class Tfrm_zrtfdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zrtfdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;

    QLineEdit *EditRTFID = nullptr;
    QLineEdit *EditDESCRIPTION = nullptr;
    QPlainTextEdit *MemoRTFCONTENT = nullptr;

    // The content as the editor holds it, lines ended by line feeds.
    QString editorText() const;

private:
    // The stored content the editor was filled with, and what the editor gave back right after.
    QString m_loaded;
    QString m_shown;
};
