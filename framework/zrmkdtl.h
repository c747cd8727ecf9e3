#pragma once

#include "framework/zdtlmas.h"

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSlider;
class QSpinBox;

// One remark of the library of reusable remarks (RV_REMARK), which a record's remark can take in.
class Tfrm_zrmkdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zrmkdtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;
    void FormKeyDown(int &key, Qt::KeyboardModifiers shift) override;

    QLineEdit *EditRemarkID = nullptr;
    QLineEdit *EditDescription = nullptr;
    QFontComboBox *ComboFontName = nullptr;
    QComboBox *ComboFontSize = nullptr;
    QSpinBox *SpinLineLimit = nullptr;
    QSlider *TrackBarContentWidth = nullptr;
    QPlainTextEdit *MemoRemarkContent = nullptr;
};
