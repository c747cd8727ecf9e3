#pragma once

#include "framework/zdtlmas.h"

class QLineEdit;
class QToolButton;

// "Letter Type Maintenance": one letter type (LETTERTYPEM) and the template it prints with. The template
// must exist (the dataset refuses the post otherwise) and is chosen once, when the type is added.
class Tfrm_lettydtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_lettydtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void EditLETTERTYPEIDBtnClick();
    void EditRTFIDBtnClick();

    QLineEdit *EditLETTERTYPEID = nullptr;
    QToolButton *btn_LETTERTYPEID = nullptr;
    QLineEdit *EditDESCRIPTION = nullptr;
    QLineEdit *EditRTFID = nullptr;
    QToolButton *btn_RTFID = nullptr;

private:
    // An upper-case edit bound to field with its search button, under caption.
    QLineEdit *addSearchEdit(const QString &fieldName, const QString &caption, const QString &buttonText,
                             QToolButton **button);
};
