#pragma once

#include "framework/zlst3.h"

class QLineEdit;
class QToolButton;

// Creates the twelve months of a new fiscal year, or removes those of a fiscal year that has neither
// documents nor locked months.
class Tfrm_zperdctl : public Tfrm_zlst3
{
    Q_OBJECT
public:
    explicit Tfrm_zperdctl(QWidget *parent = nullptr);

    void SetupForm() override;
    void btn_createyearClick();
    void btn_removeyearClick();

    QLineEdit *EditNewYear = nullptr;
    QLineEdit *EditRemoveYear = nullptr;
    QToolButton *btn_createyear = nullptr;
    QToolButton *btn_removeyear = nullptr;
};
