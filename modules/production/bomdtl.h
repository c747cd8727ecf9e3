#pragma once

#include "modules/production/issueplan.h"

class QCheckBox;
class QLineEdit;
class TDocLookup;
class TKWDBCurrencyEdit;
class TKWDBDateEdit;

// The bill of materials of one product: header in bomh, lines in boml, program "BOMDTL", no document
// number. Each line names a component and its required quantity for one unit of the product; the kit
// procedures on the server expand the bill, no other screen reads it.
class Tfrm_bomdtl : public Tfrm_productionlines
{
    Q_OBJECT
public:
    explicit Tfrm_bomdtl(QWidget *parent = nullptr);
    ~Tfrm_bomdtl() override;

    // Header panel.
    QLabel *lbl_ProductNo = nullptr;
    TDocLookup *Lookup_ProductNo = nullptr;
    QLineEdit *Edit_PRODUCTCNAME = nullptr;
    QLineEdit *Edit_HGUIGE = nullptr;
    QLineEdit *Edit_HWHUNITNO = nullptr;
    QLineEdit *Edit_VERNO = nullptr;
    QLabel *lbl_EFFECTIVEDATE = nullptr;
    TKWDBDateEdit *Edit_EFFECTIVEDATE = nullptr;
    QCheckBox *cb_VPAUSE = nullptr;
    QLineEdit *Edit_REMARKH = nullptr;

    // Line editors under their own names.
    QLineEdit *Edit_SEQNO = nullptr;
    TKWDBCurrencyEdit *Edit_REQUIREQTY = nullptr;

protected:
    void SetViewMode() override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QWidget *HeaderRemarkEdit() const override;
};
