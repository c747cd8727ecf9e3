#pragma once

#include "framework/zdocument.h"

class QComboBox;
class QLineEdit;
class TKWDBDateEdit;

// The basic codes of one type (colours, units, item types, warehouses, departments) with the type as the
// header and its codes as the lines, opened from the document list in mode 0 new, 1 edit or 2 view. Any
// user adds codes; only SUPERVISOR and ADMIN change or delete them.
class Tfrm_qxtype : public Tfrm_zdocument
{
    Q_OBJECT
public:
    explicit Tfrm_qxtype(QWidget *parent = nullptr);
    ~Tfrm_qxtype() override;

    void Prepare_screen() override;
    void btn_detaileditClick() override;
    void btn_detaildelClick() override;

    // Header.
    TKWDBDateEdit *editBOOKDATE = nullptr;
    QComboBox *ComboBoxVTYPE = nullptr;
    QLineEdit *EditRemarkH = nullptr;
    // Lines.
    QLineEdit *EditVNO = nullptr;
    QLineEdit *EditCNAME = nullptr;
    QLineEdit *editENAME = nullptr;
    QLineEdit *editREMARK = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void FocusFirstLineEditor() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;

private:
    void LoadTypes();
    // The type picked for a new header: its name into the header, its fixed key for the save.
    void ComboBoxVTYPEChange();
    void SetTypeListColour();
};
