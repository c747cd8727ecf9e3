#pragma once

#include "framework/zdtlmas.h"

#include <QList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Program Function Maintenance": one program of the catalogue (RV_PGM) with its twelve rights captions.
// Deleting a program removes its rights and list parameters in the same request.
class Tfrm_zpgmdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zpgmdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;
    bool Valid_dodel() override;

    // "&Load Default": the standard captions of the session's language into the row being edited.
    void btn_loaddefaultClick();

    QLineEdit *EditProgramID = nullptr;
    QLineEdit *EditDescription_C = nullptr;
    QLineEdit *EditDescription = nullptr;
    QComboBox *ComboTypeID = nullptr;
    QList<QLineEdit *> EditFunctions; // Function 1 .. 12
    QCheckBox *CheckIsReport = nullptr;
    QLineEdit *EditReportGroup = nullptr;
    QGroupBox *RadioPrintDocOption = nullptr;
    QButtonGroup *PrintDocButtons = nullptr;
    QPushButton *btn_loaddefault = nullptr;
};
