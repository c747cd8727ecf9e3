#pragma once

#include "modules/purchasing/vendor_item_screen.h"

// The goods receipt: header in stockinh, lines in stockinl, program "STOCKIN", prefix "SI". Lines are
// typed or imported from the vendor's open purchase-order lines. The database books each stored line into
// stock and raises the order line's received quantity; this screen computes none of those counters and
// only guards with the line's used quantity (USEQTY).
class Tfrm_stockin : public Tfrm_docvendoritem
{
    Q_OBJECT
public:
    explicit Tfrm_stockin(QWidget *parent = nullptr);
    ~Tfrm_stockin() override;

    // Line editors beyond the common ones; the warehouse lookup is the definition's.
    QLabel *lbl_WHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TKWDBDateEdit *Edit_ENDDATE = nullptr;

protected:
    void SetLineEditorsEnabled(bool on) override;
    void LineEditStarted() override;
    void LookupPicked(const QString &name) override;
    std::unique_ptr<Tfrm_zSelItem> MakeImportPicker() override;
    void ImportStarting(Tfrm_zSelItem &picker) override;
};
