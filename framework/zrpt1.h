#pragma once

#include "framework/zrpt.h"

// The older report base with the standard page frame.
class Tfrm_zrpt1 : public Tfrm_zrpt
{
    Q_OBJECT
public:
    explicit Tfrm_zrpt1(QWidget *parent = nullptr);

    void init_report() override;
    void init_printer(const QString &printerName) override;

    void setReportTitle(const QString &title);

protected:
    void FormCreate() override;
};
