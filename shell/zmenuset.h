#pragma once

#include "framework/zdtlmas.h"

class QCheckBox;
class QLineEdit;

// One option of the main menu's menu bar (RV_MENUOPTION), edited in the edit host from the menu
// maintenance list. Only the user SUPERVISOR may change the inputs; the main menu offers the program to
// no one else.
class Tfrm_zmenuset : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zmenuset(QWidget *parent = nullptr);

    void Prepare_screen() override;
    // Refuses an option without a menu id in words before the database is asked.
    void DtlBeforePost() override;

    QLineEdit *EditMENUID = nullptr;
    QLineEdit *EditMENUTITLE = nullptr;
    QLineEdit *EditMENUTITLE_C = nullptr;
    QLineEdit *EditPROGRAMID = nullptr;
    QLineEdit *EditPARENTMENUID = nullptr;
    QCheckBox *CheckISSHOWONMENU = nullptr;
};
