#pragma once

#include "framework/zsimple.h"

class TdbOClientDataset;
class QWidget;

// The base of the process dialogs that the list screens run for their current row (F9, F10) and the
// menus open by program id: OK confirms, processes and closes.
class Tfrm_zlst3 : public Tfrm_zsimple
{
    Q_OBJECT
public:
    explicit Tfrm_zlst3(QWidget *parent = nullptr);

    // The key value of the list row the dialog works on; the dialog may change it.
    QString KeyValue;
    // "Y" once the dialog has processed; the caller then refreshes its rows.
    QString ProcessedFlag = QStringLiteral("N");
    // Set to "N" by SetupForm() when there is nothing to show (e.g. no key value given).
    QString ShowFlag = QStringLiteral("Y");

    // The dataset the dialog works on: the framework data module's rates until a descendant binds its own.
    TdbOClientDataset *ds_search = nullptr;

    virtual void SetupForm() {}
    // Does the work; the base only marks the dialog processed.
    virtual void Process_detail();

    void btn_okClick() override;
};

// Runs the process dialog of a program for a list row: creates "Tfrm_" + program id, hands it the key
// value, sets it up, shows it modally when it wants to be shown, and deletes it. Returns true when the
// dialog processed; keyValue then holds the key the list should place its cursor on.
bool open_process_form(const QString &programId, QString &keyValue, QWidget *parent = nullptr);
