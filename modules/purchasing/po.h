#pragma once

#include "modules/purchasing/vendor_item_screen.h"

// The purchase order: header in poh, lines in pol, program "PO", prefix "PO". The received quantity of a
// line (USEQTY) is raised by the database from goods receipts; this screen only reads it and guards with it.
class Tfrm_po : public Tfrm_docvendoritem
{
    Q_OBJECT
public:
    explicit Tfrm_po(QWidget *parent = nullptr);
    ~Tfrm_po() override;

    void Edit_OTAMTExit();

protected:
    void LineEditStarted() override;
};
