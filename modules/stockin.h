#pragma once

#include "modules/doc_vendoritem.h"

class QToolButton;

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

    // Import from purchase orders ("导入").
    void btn_DaoRuClick();

    // Handlers bound to picking in the editors beyond the common ones.
    void Lookup_ITEMNOPropertiesEditValueChanged() override;
    void Lookup_WHVNOPropertiesEditValueChanged();
    void lblWHNOClick();

    QToolButton *btn_DaoRu = nullptr;

    // Line editors beyond the common ones.
    QLabel *lbl_WHNO = nullptr;
    TDocLookup *Lookup_WHVNO = nullptr;
    QLineEdit *Edit_WHCNAME = nullptr;
    TKWDBDateEdit *Edit_ENDDATE = nullptr;

protected:
    void FormCreate() override;
    const TDocumentDefinition &Definition() const override;
    void BindControls() override;
    void SetViewMode() override;
    void SetLineEditorsEnabled(bool on) override;
    void LineEditStarted() override;
    void UpdateActions() override;
    QString SavedMessage(const QString &number) const override;

private:
    void LoadWarehouses();
};
