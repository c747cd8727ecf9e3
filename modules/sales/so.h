#pragma once

#include "modules/sales/sales_item_screen.h"

// The sales order: header in SOH, lines in SOL, program "SO", prefix "SD". What a customer ordered, with
// a rebate, a contract number and a salesman per line. The delivered quantity of a line (USEQTY) is
// raised by the database from deliveries; this screen only reads it and guards with it.
class Tfrm_so : public Tfrm_docsalesitem
{
    Q_OBJECT
public:
    explicit Tfrm_so(QWidget *parent = nullptr);
    ~Tfrm_so() override;

protected:
    void LineEditStarted() override;
    void CheckDeleteFirst() override;
};
