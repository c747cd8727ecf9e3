#pragma once

#include "framework/zdtlmas.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QToolButton;

// One account of the chart of accounts (ACCM), edited in the edit host from the account list. The
// analysis codes of a detail account are loaded with it and written back after every save.
class Tfrm_accdtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_accdtl(QWidget *parent = nullptr);
    ~Tfrm_accdtl() override;

    void Prepare_screen() override;
    void UpdateAllCacheDataset() override;

    void RadioLevelNoChange();
    void ComboANOChange();
    void btn_newClick();
    void btn_delClick();

    QLineEdit *EditAccountNo = nullptr;
    QLineEdit *EditDescription = nullptr;
    QCheckBox *CheckInactive = nullptr;
    QList<QRadioButton *> RadioTypeID;
    QList<QRadioButton *> RadioEntrySide;
    QList<QRadioButton *> RadioLevelNo;
    QLineEdit *EditParentAccount = nullptr;
    QLineEdit *EditAccessLevel = nullptr;
    QLineEdit *EditCurrencyID = nullptr;

    QGroupBox *GroupAnalysis = nullptr;
    QComboBox *ComboANO = nullptr;
    QLineEdit *EditANODescription = nullptr;
    QToolButton *btn_new = nullptr;
    QToolButton *btn_del = nullptr;
    QListWidget *ListANO = nullptr;

private:
    void showChoices();
    void choose(const QList<QRadioButton *> &radios, const QString &column);
    bool m_loading = false;
};
