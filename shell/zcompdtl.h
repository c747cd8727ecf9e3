#pragma once

#include "framework/zdtlmas.h"

#include <QList>

class QLineEdit;
class QPlainTextEdit;

// "Company Maintenance": the company's own record (RV_RCO). The name is the record's key and is never
// changed here.
class Tfrm_zcompdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zcompdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;

    QLineEdit *EditName = nullptr;
    QLineEdit *Edit_NAMELINE2 = nullptr;
    QLineEdit *EditOwnby = nullptr;
    QLineEdit *EditAddress1 = nullptr;
    QLineEdit *EditAddress2 = nullptr;
    QLineEdit *EditPhone = nullptr;
    QLineEdit *EditFax = nullptr;
    QLineEdit *EditEmail = nullptr;
    QPlainTextEdit *MemoRemarks = nullptr;
    // The inputs that follow the record's state (all but the name).
    QList<QWidget *> editableInputs() const { return m_editable; }

private:
    QList<QWidget *> m_editable;
};
