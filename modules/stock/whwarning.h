#pragma once

#include "framework/report_engine.h"
#include "framework/zform.h"

class QPushButton;
class TKWDBGrid;
class TdbOClientDataset;

// The items whose stock is below their minimum or above their maximum, listed when the screen opens;
// the main menu opens it at start for users who asked for the warning. "知道了" closes it.
class Tfrm_whwarning : public Tfrm_zform
{
    Q_OBJECT
public:
    explicit Tfrm_whwarning(QWidget *parent = nullptr);

    TKWDBGrid *Grid_Master = nullptr;
    QPushButton *btn_PrintRpt = nullptr, *btn_Close = nullptr;
    TdbOClientDataset *ds_warning = nullptr;
    TBandReport ppReport1;

    void btn_PrintRptClick();
    void btn_CloseClick();

protected:
    void FormCreate() override;
    // Esc closes the notice, and Enter does too unless a button has the focus (which it presses).
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

private:
    void buildReport();
};
