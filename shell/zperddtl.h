#pragma once

#include "framework/zdtlmas.h"

#include <QDateTime>
#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;

// One month of the fiscal calendar (RV_PERIOD): its fiscal year and period and its lock flag. The
// two day-status strings ride through an edit in hidden boxes.
class Tfrm_zperddtl : public Tfrm_zdtlmas
{
    Q_OBJECT
public:
    explicit Tfrm_zperddtl(QWidget *parent = nullptr);

    void Prepare_screen() override;
    void DtlBeforePost() override;

    QComboBox *DBCBox_Year = nullptr;
    QComboBox *DBCBox_Month = nullptr;
    QCheckBox *DBCB_ISLOCKED = nullptr;
    // The days whose documents the month's lock covers.
    QLabel *LabelDays = nullptr;
    QList<QCheckBox *> TradingDays;
    QList<QCheckBox *> AccountDays;

private:
    void showMonthDays();
    QDateTime m_lastUpdate;
};
